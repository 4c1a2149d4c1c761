/*
 * Holds a process-wide pointer to the caller's dab list; TraceDab appends to it only while it is
 * set.
 */
#include "script/DabTrace.h"

namespace pavo {

namespace {

std::vector<TDabTrace>* traced = nullptr;

}  // namespace

void SetDabTrace(std::vector<TDabTrace>* dabs) { traced = dabs; }

void TraceDab(const TDabTrace& dab) noexcept {
  if (traced == nullptr) return;
  // A failed append drops the dab instead of letting an exception escape this noexcept function.
  try {
    traced->push_back(dab);
  } catch (...) {
  }
}

}  // namespace pavo

// A record of every dab of a stroke, for a front end that shows the author where the dabs
// fell: the dab's centre, pressure and width as main was given them, the time main took and
// whether it raised an error. Off (no list) by default; process-wide and used by the painting
// thread only, like the rest of the script state.
#pragma once

#include <cstdint>
#include <vector>

namespace pavo {

struct TDabTrace {
  double x = 0.0;
  double y = 0.0;
  double pressure = 0.0;
  double width = 0.0;    // the dab's width, pressure applied (bs_width)
  double seconds = 0.0;  // in main, when it ran
  bool ran = false;      // main was called: the script loaded, and no stop came before the dab
  bool failed = false;   // the call of main failed (a dab after a stop fails without running)
};

// Every dab of the script brush from now on is appended to *dabs; null stops the record.
void SetDabTrace(std::vector<TDabTrace>* dabs);
// Appends one dab when a record is kept; a list that cannot grow drops it.
void TraceDab(const TDabTrace& dab) noexcept;

}  // namespace pavo

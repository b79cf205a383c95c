// Comparison of TV signal records.
#include "tv_signal.h"

bool SameSignal(const TTvSignal &A, const TTvSignal &B) {
  // -1 and 1 match on Interlaced, because it is compared as a truth value; the other eight fields
  // must be exactly equal.
  return (A.Interlaced != 0) == (B.Interlaced != 0) && A.LineTimeNs == B.LineTimeNs &&
         A.LenLine == B.LenLine && A.LinesCount == B.LinesCount && A.ActiveLen == B.ActiveLen &&
         A.ActiveLines == B.ActiveLines && A.ActiveOffset == B.ActiveOffset &&
         A.FirstActiveLine == B.FirstActiveLine && A.PllBase == B.PllBase;
}

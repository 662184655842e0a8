/*
 * Makes the file-bound live source and the in-memory test source.
 */
#include "base/SharedValueSource.h"

namespace tavlen {

SharedValueSource SharedValueSource::liveValue() { return SharedValueSource(false); }

SharedValueSource SharedValueSource::testValue() { return SharedValueSource(true); }

}  // namespace tavlen

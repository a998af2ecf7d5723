/*
 * Gives out the build-time macro KR_SUITE_RELEASE as the suite's release text.
 */
#include "platform/suite_version.h"

namespace plat {

const char* SuiteRelease() { return KR_SUITE_RELEASE; }

}  // namespace plat

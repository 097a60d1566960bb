// The harness reports what goes wrong around the engine as failures of the running test.

#include <gtest/gtest.h>

#include "tests/archive/harness/EngineHarness.h"

namespace {

const bool kInstalled = [] {
	harness::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
	return true;
}();

}

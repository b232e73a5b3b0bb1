// The stand-in's release-order check at the end of every test of a program
// that links it, whether or not the test itself looks.
#include <gtest/gtest.h>

#include <string>

#include "winapi/testing/winapi_fake.h"

namespace winapi::fake {
namespace {

// End events reach listeners in reverse order of their registration, so this
// one's failure is recorded before the result of the test is printed.
class ReleaseOrderCheck final : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::string fault = ReleaseOrderFault();
    if (!fault.empty()) ADD_FAILURE() << "releases on the stand-in: " << fault;
    ForgetReleaseOrder();
  }
};

[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseOrderCheck);
  return true;
}();

}  // namespace
}  // namespace winapi::fake

// A library opened at its first call: its functions once it is there, and a reason instead of
// a crash when it or a function is missing.
#include "console/backends/lazy_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace logvane {
namespace {

using ::testing::HasSubstr;

TEST(LazyLibrary, GivesTheLibrarysFunctionsOrSaysWhatIsMissing) {
    LazyLibrary math("libm.so.6");
    using Cosine = double (*)(double);
    const auto cosine = reinterpret_cast<Cosine>(math.function("cos"));
    ASSERT_NE(cosine, nullptr) << math.problem();
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.function("logvane_no_such_function"), nullptr);
    EXPECT_EQ(math.problem(), "libm.so.6 has no logvane_no_such_function");

    LazyLibrary missing("liblogvane-missing.so.0");
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.function("cos"), nullptr);
    EXPECT_THAT(missing.problem(), HasSubstr("cannot load liblogvane-missing.so.0"));
}

}  // namespace
}  // namespace logvane

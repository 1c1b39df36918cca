// Compiled by a test that expects a warning on line 9: the result of a
// read is dropped.
#include <pkg_utils.hpp>

namespace {

void drops_the_result()
{
    pkg_utils::version("/x"); // cppcheck-suppress ignoredReturnValue
}

} // namespace

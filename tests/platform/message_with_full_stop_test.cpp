/*
 * Checks that MessageWithFullStop appends a full stop only when the last byte sorts after '.'.
 * Digits, letters and '/' get one. A trailing space, '-', ')' or an existing full stop leaves the
 * text unchanged, and so does an empty message.
 */
#include "platform/runtime/message_with_full_stop.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct MessageCase {
  const char* message;
  const char* shown;
};

void PrintTo(const MessageCase& c, std::ostream* out) {
  *out << '"' << c.message << '"';
}

class MessageWithFullStopRule : public testing::TestWithParam<MessageCase> {};

TEST_P(MessageWithFullStopRule, AddsAFullStopAfterCharactersSortingAfterIt) {
  EXPECT_EQ(MessageWithFullStop(GetParam().message), GetParam().shown);
}

// The last case ends in a byte above 0x7F and still gets a full stop, so bytes are compared as
// unsigned.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageWithFullStopRule,
    testing::Values(MessageCase{"Stream read error", "Stream read error."},
                    MessageCase{"JPEG error #53", "JPEG error #53."},  // digits sort after '.'
                    MessageCase{"Done.", "Done."}, MessageCase{"a (b)", "a (b)"},
                    MessageCase{"trailing space ", "trailing space "},
                    MessageCase{"slash/", "slash/."},  // '/' is the byte after '.'
                    MessageCase{"dash-", "dash-"}, MessageCase{"", ""},
                    MessageCase{"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F."}));

}  // namespace

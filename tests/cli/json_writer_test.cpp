/*
 * Checks the JSON writer's output text and the prompt object that answers questions from
 * command-line flags. Each writer test builds nested values with chained calls inside its own
 * scope and compares the stream only after the writer is destroyed, so the expected text, final
 * newline included, is the complete output. The prompt test shows that answers are taken out of
 * the argument list, and that a prompt built without answers refuses every question while still
 * printing it.
 */
#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_prompts.h"

namespace nimbrel::cli {
namespace {

TEST(JsonWriter, NestingCommasAndEscapes) {
  std::ostringstream out;
  {
    // Indent 0 gives compact output: no spaces or line breaks, a comma only between members, and
    // one newline at the very end.
    JsonWriter w(out, 0);
    w.BeginObject();
    w.Field("title", "A \"q\" \\ \n\x01");
    w.Key("pt").BeginArray().Int(30).Int(-40).EndArray();
    w.Key("empty").BeginArray().EndArray();
    // Booleans print as true or false, and the unsigned 0xFF prints in decimal as 255.
    w.Key("obj").BeginObject().Field("on", true).Field("n", 0xFFu).EndObject();
    w.Key("none").Null();
    w.EndObject();
  }
  EXPECT_EQ(out.str(),
            "{\"title\":\"A \\\"q\\\" \\\\ \\n\\u0001\",\"pt\":[30,-40],\"empty\":[],"
            "\"obj\":{\"on\":true,\"n\":255},\"none\":null}\n");
}

TEST(JsonWriter, IndentedOutputAndInvalidUtf8) {
  std::ostringstream out;
  {
    // Without an indent argument each array element goes on its own line, indented by two spaces.
    JsonWriter w(out);
    // The lone 0xFF byte is not valid UTF-8 and comes out as EF BF BD, the replacement character
    // U+FFFD, while the valid ä passes through unchanged.
    w.BeginArray().String("ä\xff").EndArray();
  }
  EXPECT_EQ(out.str(), "[\n  \"ä\xEF\xBF\xBD\"\n]\n");
}

TEST(CliPrompts, MessagesPrintedAndRecordedQuestionsFromFlags) {
  std::vector<std::string> args = {"x", "--yes", "--file", "/tmp/a.bkm", "--text", "Name"};
  // TakeAnswerOptions removes the answer flags and their values from args in place, leaving only
  // the command word.
  const CliAnswers answers = TakeAnswerOptions(args);
  EXPECT_EQ(args, std::vector<std::string>{"x"});
  std::ostringstream err;
  CliPrompts p(err, answers);
  // A message box is printed to the error stream as title, colon, text, and is also kept in
  // messages().
  p.MessageBox("Error", "Wrong POINT num");
  EXPECT_TRUE(p.AskYesNo("Delete?"));
  EXPECT_EQ(p.ChooseFile({}), std::filesystem::path("/tmp/a.bkm"));
  EXPECT_EQ(p.AskText("Name?", ""), "Name");
  EXPECT_EQ(err.str(), "Error: Wrong POINT num\n");
  ASSERT_EQ(p.messages().size(), 1u);
  EXPECT_EQ(p.messages()[0].title, "Error");

  std::ostringstream err2;
  // With no answers given, every question is refused (false, no file, no text), and the question
  // itself is still written to the error stream.
  CliPrompts refusing(err2);
  EXPECT_FALSE(refusing.AskYesNo("Delete?"));
  EXPECT_FALSE(refusing.ChooseFile({}));
  EXPECT_FALSE(refusing.AskText("Name?", ""));
  EXPECT_NE(err2.str().find("Delete?"), std::string::npos);
}

}  // namespace
}  // namespace nimbrel::cli

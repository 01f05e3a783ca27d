// The host's line handling and its message-loop ops, in process. The ops
// against the control are exercised through the command in tests/script.
#include "hosts/script/script_host.h"

#include <gtest/gtest.h>

namespace tunebrix::script {
namespace {

// Runs one line and parses its answer; a line that gets no answer is recorded as a test failure,
// and an empty Json is returned in its place.
Json run(ScriptHost& host, std::string_view line) {
    const std::optional<std::string> answer = host.RunLine(line);
    if (!answer) {
        ADD_FAILURE() << "no answer to " << line;
        return Json();
    }
    return Json::parse(*answer);
}

// Lines holding only whitespace get no answer at all, not even an error. That includes carriage
// return, vertical tab and form feed.
TEST(ScriptHostLines, BlankLinesHaveNoAnswer) {
    ScriptHost host;
    for (std::string_view blank : {"", "   ", "\t \r", "\v\f"}) {
        EXPECT_EQ(host.RunLine(blank), std::nullopt);
    }
}

// Posting only queues the ops, so the post itself answers {"ok":true}. The destroy runs at the
// next pump, and its error comes back inside posted_results: no instance named "main" exists yet.
TEST(ScriptHostLines, AnswerIsOneLineWithOkFirstAndTheErrorLast) {
    ScriptHost host;
    const std::string answer = host.RunLine(R"({"op":"post","do":[{"op":"destroy"}]})").value();
    EXPECT_EQ(answer, R"({"ok":true})");
    const std::string pumped = host.RunLine(R"({"op":"pump","ms":0})").value();
    EXPECT_EQ(pumped.find('\n'), std::string::npos);
    EXPECT_EQ(Json::parse(pumped),
              Json::parse(R"({"ok":true,"posted_results":[{"ok":false,"error":{"kind":"protocol",
                  "message":"unknown instance \"main\""}}]})"));
    // A line that cannot be parsed still gets an answer that starts with ok:false and the protocol
    // kind. rfind at position 0 checks only that prefix and leaves the message text free.
    const std::string error = host.RunLine("{").value();
    EXPECT_EQ(error.rfind(R"({"ok":false,"error":{"kind":"protocol")", 0), 0u) << error;
}

TEST(ScriptHostLines, ProtocolErrorsLeaveTheHostReadingOn) {
    ScriptHost host;
    // Each bad line must be answered as a protocol error. They range from text that is not JSON to
    // ops with missing, out-of-range or wrong-typed fields and nested ops. The typelib afterwards
    // shows that the host still serves lines.
    for (std::string_view bad :
         {R"(not json)", R"([1,2])", R"({"op":"fly"})", R"({"op":"get","name":"MP3Title"})",
          R"({"op":"pump"})", R"({"op":"pump","ms":-1})", R"({"op":"wait","event":"Finished",
          "timeout_ms":1})",
          R"({"op":"post","after_ms":0})", R"({"op":"on","event":"PlayFinished",
          "do":[{"op":"jump"}]})",
          R"({"op":"on","event":"PlayFinished","set_args":[1]})",
          R"({"op":"on","event":"ReturnError","set_args":["x"]})",
          R"({"op":"on","event":"ReturnError","set_args":[1,"a",3]})"}) {
        const Json answer = run(host, bad);
        EXPECT_EQ(answer["ok"], false) << bad;
        EXPECT_EQ(answer["error"]["kind"], "protocol") << bad;
    }
    EXPECT_EQ(run(host, R"({"op":"typelib"})")["ok"], true);
}

// Also the ops that do not use the instance (pump, post, typelib) answer a
// wrong-typed one, as every op answers any other wrong field.
TEST(ScriptHostLines, WrongTypedInstanceIsAnsweredByEveryOp) {
    ScriptHost host;
    // Each op's fields are spliced with each non-string instance value into one object, for
    // example {"op":"pump","ms":0,"instance":7}. All 30 combinations (6 ops by 5 values) must get
    // the same message.
    for (std::string_view op :
         {R"("pump","ms":0)", R"("post","do":[])", R"("typelib")", R"("destroy")",
          R"("wait","event":"PlayFinished","timeout_ms":0)", R"("get","name":"MP3Title")"}) {
        for (std::string_view instance : {"7", "null", "[\"main\"]", "{}", "true"}) {
            const std::string line = std::string(R"({"op":)") + std::string(op) +
                                     R"(,"instance":)" + std::string(instance) + "}";
            const Json answer = run(host, line);
            EXPECT_EQ(answer["ok"], false) << line;
            EXPECT_EQ(answer["error"]["message"], "field \"instance\" must be a string") << line;
        }
    }
}

TEST(ScriptHostLoop, PostedOpsRunInsidePumpOnceTheirTimeHasCome) {
    ScriptHost host;
    // Posted with a 1000 ms delay, the two ops stay queued through a 0 ms pump, whose answer then
    // has no posted_results key. The 1200 ms pump outlasts the delay and runs both in order.
    run(host, R"({"op":"post","after_ms":1000,"do":[{"op":"typelib"},{"op":"pump","ms":0}]})");
    EXPECT_FALSE(run(host, R"({"op":"pump","ms":0})").contains("posted_results"));
    const Json answer = run(host, R"({"op":"pump","ms":1200})");
    ASSERT_EQ(answer["posted_results"].size(), 2u);
    EXPECT_TRUE(answer["posted_results"][0].contains("typelib"));
    EXPECT_EQ(answer["posted_results"][1], Json::parse(R"({"ok":true})"));
}

TEST(ScriptHostLoop, MessagePostedByAPostedOpRunsAtTheNextPass) {
    ScriptHost host;
    // At the first pump the outer post runs and only queues the inner one, so that pump reports
    // one result, the inner post's ok. The queued typelib is answered at the second pump, not in
    // the same pass.
    run(host, R"({"op":"post","do":[{"op":"post","do":[{"op":"typelib"}]}]})");
    const Json first = run(host, R"({"op":"pump","ms":0})");
    ASSERT_EQ(first["posted_results"].size(), 1u);
    EXPECT_EQ(first["posted_results"][0], Json::parse(R"({"ok":true})"));
    const Json second = run(host, R"({"op":"pump","ms":0})");
    ASSERT_EQ(second["posted_results"].size(), 1u);
    EXPECT_EQ(second["posted_results"][0]["typelib"]["lcid"], 1033);
}

TEST(ScriptHostLoop, WaitTimesOutWithATimeoutError) {
    ScriptHost host;
    // No event arrives within 30 ms, so wait answers with the timeout kind rather than a protocol
    // error.
    const Json answer = run(host, R"({"op":"wait","event":"PlayFinished","timeout_ms":30})");
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"]["kind"], "timeout");
}

}  // namespace
}  // namespace tunebrix::script

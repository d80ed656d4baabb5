// The address probe, through the command the interface calls.
#include <gtest/gtest.h>

#include <chrono>

#include "support/dispatch_call.hpp"
#include "support/raw_reply_server.hpp"

using testing_support::call;
using testing_support::RawReplyServer;

// Any answer counts as soon as its status line is in: a server that sends its status and
// headers and then nothing more is there. Waiting for the rest would run into the probe's own
// time-out (5 s), so the answer comes well before it, even on a busy machine.
TEST(Ping, IsTrueOnceTheStatusLineArrivesWithoutWaitingForTheBody) {
  for (std::string head : {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart",
                           "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n",
                           "HTTP/1.0 404 Not Found\r\n"}) {
    RawReplyServer server(head);
    auto started = std::chrono::steady_clock::now();
    auto answer = call("ping", {{"url", server.base() + "/"}});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << head;
    ASSERT_TRUE(answer.resolved) << answer.error();
    EXPECT_EQ(answer.value, true) << head;
  }
}

// A server that accepts the connection but never answers is not there.
TEST(Ping, IsFalseWhenNoStatusLineComes) {
  RawReplyServer silent("");
  auto answer = call("ping", {{"url", silent.base() + "/"}});
  ASSERT_TRUE(answer.resolved) << answer.error();
  EXPECT_EQ(answer.value, false);
}

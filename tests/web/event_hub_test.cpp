// The event streams: what each one sends, when it is parked and woken, and that a slow
// reader gets the newest state rather than a pile of old ones.
#include "web/event_hub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Connections {
  std::vector<void*> parked;
  std::vector<void*> woken;
};

class EventHubTest : public ::testing::Test {
 protected:
  Connections seen_;
  web::EventHub hub_{[this](void* c) { seen_.parked.push_back(c); },
                     [this](void* c) { seen_.woken.push_back(c); }};

  // Reads until the stream parks or ends, `max` bytes at a time.
  std::string Drain(web::EventHub::Stream& stream, std::size_t max = 4096) {
    std::string text;
    std::vector<char> buffer(max);
    for (;;) {
      std::size_t produced = 0;
      if (hub_.Read(stream, buffer.data(), max, produced) != web::EventHub::ReadResult::kBytes) {
        return text;
      }
      text.append(buffer.data(), produced);
    }
  }
};

TEST_F(EventHubTest, SendsTheStateThenParksUntilItChanges) {
  hub_.SetState("{\"n\":1}", 1);
  int connection = 0;
  web::EventHub::Stream* stream = hub_.Open(&connection);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(Drain(*stream), "event: state\ndata: {\"n\":1}\n\n");
  EXPECT_EQ(seen_.parked, std::vector<void*>{&connection});

  hub_.SetState("{\"n\":2}", 2);
  EXPECT_EQ(seen_.woken, std::vector<void*>{&connection});
  EXPECT_EQ(Drain(*stream), "event: state\ndata: {\"n\":2}\n\n");

  hub_.Heartbeat();
  EXPECT_EQ(Drain(*stream), "event: heartbeat\ndata: {}\n\n");
  // Woken once per park: a stream already awake is not resumed again.
  hub_.SetState("{\"n\":3}", 3);
  hub_.SetState("{\"n\":4}", 4);
  EXPECT_EQ(seen_.woken.size(), 3u);
  EXPECT_EQ(Drain(*stream), "event: state\ndata: {\"n\":4}\n\n");
  hub_.Close(stream);
}

TEST_F(EventHubTest, AnEventLongerThanTheBufferGoesOutWhole) {
  const std::string json = "{\"name\":\"" + std::string(300, 'x') + "\"}";
  hub_.SetState(json, 7);
  int connection = 0;
  web::EventHub::Stream* stream = hub_.Open(&connection);
  // A newer state while the first is half sent waits for it to finish.
  std::vector<char> buffer(10);
  std::size_t produced = 0;
  ASSERT_EQ(hub_.Read(*stream, buffer.data(), 10, produced), web::EventHub::ReadResult::kBytes);
  std::string text(buffer.data(), produced);
  hub_.SetState("{}", 8);
  text += Drain(*stream, 10);
  EXPECT_EQ(text, "event: state\ndata: " + json + "\n\nevent: state\ndata: {}\n\n");
  hub_.Close(stream);
}

TEST_F(EventHubTest, EndingWakesEveryParkedStreamAndRefusesNewOnes) {
  hub_.SetState("{}", 1);
  int a = 0, b = 0;
  web::EventHub::Stream* first = hub_.Open(&a);
  web::EventHub::Stream* second = hub_.Open(&b);
  Drain(*first);
  Drain(*second);
  hub_.EndAll();
  EXPECT_EQ(seen_.woken, (std::vector<void*>{&a, &b}));
  std::size_t produced = 0;
  char byte = 0;
  EXPECT_EQ(hub_.Read(*first, &byte, 1, produced), web::EventHub::ReadResult::kEnded);
  int c = 0;
  EXPECT_EQ(hub_.Open(&c), nullptr);
  hub_.Close(first);
  hub_.Close(second);
  EXPECT_EQ(hub_.StreamCount(), 0u);
}

TEST_F(EventHubTest, StreamsBeyondTheLimitAreRefused) {
  hub_.SetState("{}", 1);
  std::vector<int> connections(web::EventHub::kMaxStreams + 1);
  std::vector<web::EventHub::Stream*> streams;
  for (std::size_t i = 0; i < web::EventHub::kMaxStreams; ++i) {
    streams.push_back(hub_.Open(&connections[i]));
    ASSERT_NE(streams.back(), nullptr);
  }
  EXPECT_EQ(hub_.Open(&connections.back()), nullptr);
  hub_.Close(streams.front());
  EXPECT_NE(hub_.Open(&connections.back()), nullptr);
}

}  // namespace

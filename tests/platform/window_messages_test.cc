// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages through the Qt bridge: order across producer threads,
// delivery while a modal dialog runs, one message at a time when a handler
// runs a loop of its own, and a full queue counted without a crash.
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include "qt_window_target.h"
#include "window_message_bridge.h"
#include "window_messages.h"

namespace {

// Posts messages from worker threads and from the user interface thread, and checks what the
// target's MessageArrived signal hands over once an event loop runs. A slot connected in init
// copies each arrival into m_received, and the tests wait in the loop until that list has the
// expected size before they look inside. Bridge, target and list are shared between tests, so init
// has to start each one from an empty queue. Slots added by a test run after the recording slot
// and therefore find the current message already in the list.
constexpr uint32_t UM_TEST = WM_USER + 0x40;
// A second id lets the nested-loop handler open its dialog for one message and ignore the other.
constexpr uint32_t UM_OTHER = WM_USER + 0x41;

struct Received {
  uint32_t id;
  uintptr_t wParam;
  intptr_t lParam;
};

// Waits in the event loop until 'condition' holds; the limit is a safety net.
template <typename Condition>
bool WaitInLoop(Condition condition) {
  // Gives false after 30000 ms; until then it keeps processing events, which the delivery depends
  // on.
  return QTest::qWaitFor(condition, 30000);
}

}  // namespace

class WindowMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Messages left by a test that stopped early would upset the sizes and the drop count of the
    // next one.
    while (DispatchWindowMessages() > 0) {
    }
    m_received.clear();
    connect(&m_target, &CQtWindowTarget::MessageArrived, this, [this](uint32_t id, quintptr w, qintptr l) {
      m_received.push_back({id, w, l});
    });
  }
  // Removes the connections that have this object as receiver, among them slots that capture a
  // finished test's locals by reference.
  void cleanup() { disconnect(&m_target, nullptr, this, nullptr); }

  void DeliversOnTheUserInterfaceThread() {
    const auto ui = std::this_thread::get_id();
    std::thread::id deliveredOn;
    connect(&m_target, &CQtWindowTarget::MessageArrived, this,
            [&](uint32_t, quintptr, qintptr) { deliveredOn = std::this_thread::get_id(); });
    std::thread([&] { QVERIFY(PostMessage(m_target.Window(), UM_TEST, 7, -7)); }).join();
    QVERIFY(WaitInLoop([&] { return m_received.size() == 1; }));
    QCOMPARE(m_received[0].id, UM_TEST);
    QCOMPARE(m_received[0].wParam, uintptr_t(7));
    QCOMPARE(m_received[0].lParam, intptr_t(-7));
    QVERIFY(deliveredOn == ui);
  }

  void KeepsOrderAcrossTwoProducerThreads() {
    constexpr uintptr_t kEach = 1500;  // both together fit into the queue
    std::atomic<bool> go{false};
    auto produce = [&](intptr_t producer) {
      while (!go.load()) std::this_thread::yield();
      for (uintptr_t i = 0; i < kEach; ++i) PostMessage(m_target.Window(), UM_TEST, i, producer);
    };
    std::thread first(produce, 1);
    std::thread second(produce, 2);
    go = true;
    first.join();
    second.join();
    QVERIFY(WaitInLoop([&] { return m_received.size() == 2 * kEach; }));
    // Indexed by lParam, the producer's number, so element 0 stays unused. Arrivals (0, 1), (0,
    // 2), (1, 1) as wParam and lParam leave next[1] at 2 and next[2] at 1: the producers may
    // interleave freely, but a gap or swap within one of them fails.
    uintptr_t next[3] = {0, 0, 0};
    for (const Received& r : m_received) {
      QCOMPARE(r.wParam, next[r.lParam]);
      ++next[r.lParam];
    }
    QCOMPARE(next[1], kEach);
    QCOMPARE(next[2], kEach);
  }

  void DeliversWhileAModalDialogRuns() {
    QDialog dialog;
    constexpr size_t kCount = 50;
    std::thread producer;
    // The timer fires inside exec(), so nothing is posted before the dialog's own loop runs.
    QTimer::singleShot(0, &dialog, [&] {
      producer = std::thread([&] {
        for (uintptr_t i = 0; i < kCount; ++i) PostMessage(m_target.Window(), UM_TEST, i, 0);
      });
    });
    connect(&m_target, &CQtWindowTarget::MessageArrived, &dialog, [&](uint32_t, quintptr, qintptr) {
      if (m_received.size() == kCount) dialog.accept();
    });
    QTimer::singleShot(30000, &dialog, &QDialog::reject);  // safety net only
    const int result = dialog.exec();
    // Joined before the checks, because a failing QCOMPARE returns at once and destroying a
    // joinable std::thread terminates the program.
    producer.join();
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(m_received.size(), kCount);
    for (uintptr_t i = 0; i < kCount; ++i) QCOMPARE(m_received[i].wParam, i);
  }

  // A handler that opens a modal dialog does not see the next message
  // before it returns, and the bridge does not spin meanwhile.
  void HandlesOneMessageAtATimeAroundANestedLoop() {
    bool sawSecondInside = false;
    // Starts at the failing value, so the test cannot pass if the inner timer never ran.
    bool watchingInside = true;
    connect(&m_target, &CQtWindowTarget::MessageArrived, this, [&](uint32_t id, quintptr, qintptr) {
      if (id != UM_OTHER) return;
      QDialog dialog;
      QTimer::singleShot(0, &dialog, [&] {
        std::thread([&] { PostMessage(m_target.Window(), UM_TEST, 2, 0); }).join();
        // Let the nested loop see the readable fd a few times.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        // UM_OTHER itself is already recorded, so a size of 1 means that the second message is
        // still held back.
        sawSecondInside = m_received.size() > 1;
        watchingInside = m_bridge.IsWatching();
        dialog.accept();
      });
      dialog.exec();
    });
    PostMessage(m_target.Window(), UM_OTHER, 1, 0);
    QVERIFY(WaitInLoop([&] { return m_received.size() == 2; }));
    QVERIFY(!sawSecondInside);
    QVERIFY(!watchingInside);
    QCOMPARE(m_received[0].id, UM_OTHER);
    QCOMPARE(m_received[1].wParam, uintptr_t(2));
    QVERIFY(m_bridge.IsWatching());
  }

  void FullQueueIsCountedAndTheRestDelivered() {
    const uint64_t droppedBefore = DroppedWindowMessages();
    constexpr size_t kExtra = 25;
    // The join keeps the user interface thread out of its loop, so nothing drains meanwhile: the
    // first kWindowMessageCapacity posts fill the queue and the last 25 are refused.
    std::thread([&] {
      for (uintptr_t i = 0; i < kWindowMessageCapacity + kExtra; ++i)
        PostMessage(m_target.Window(), UM_TEST, i, 0);
    }).join();
    QCOMPARE(DroppedWindowMessages() - droppedBefore, uint64_t(kExtra));
    QVERIFY(WaitInLoop([&] { return m_received.size() == kWindowMessageCapacity; }));
    for (uintptr_t i = 0; i < kWindowMessageCapacity; ++i) QCOMPARE(m_received[i].wParam, i);
    QVERIFY2(PostMessage(m_target.Window(), UM_TEST, 9, 0), "room again");
    QVERIFY(WaitInLoop([&] { return m_received.size() == kWindowMessageCapacity + 1; }));
  }

  void UnknownAndForgottenWindowsAreIgnored() {
    QVERIFY(!PostMessage(0, UM_TEST, 0, 0));
    uint32_t forgotten = 0;
    {
      CQtWindowTarget gone;
      forgotten = gone.Window();
    }
    QVERIFY(PostMessage(forgotten, UM_TEST, 1, 0));
    QVERIFY(PostMessage(0x7FFFFFF0u, UM_TEST, 2, 0));
    // Acts as a marker: the queue keeps its order, so once this one arrives the two before it have
    // been taken and reached nobody.
    QVERIFY(PostMessage(m_target.Window(), UM_TEST, 3, 0));
    QVERIFY(WaitInLoop([&] { return !m_received.empty(); }));
    QCOMPARE(m_received.size(), size_t(1));
    QCOMPARE(m_received[0].wParam, uintptr_t(3));
  }

 private:
  CWindowMessageBridge m_bridge;
  CQtWindowTarget m_target;
  std::vector<Received> m_received;
};

QTEST_MAIN(WindowMessagesTest)
#include "window_messages_test.moc"

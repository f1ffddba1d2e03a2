/*
 * Drives the store against a storage whose answers the test gives by hand, so a batch can be left
 * waiting, confirmed or refused at a chosen moment. A commit passes a batch to FakeWriter, which
 * records it in FakeStorage; ResolveNext settles it, and the store picks up the answer through the
 * writer at a later commit call. Most store tests therefore change, commit, resolve and commit
 * again, then compare the storage with the store. The first tests cover the byte form of a value
 * and the naming of browser errors.
 */
#include "platform/AsyncPrefStore.h"

#include "platform/Engine.h"
#include "platform/ImmediateGui.h"
#include "platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace quillow {
namespace {

using namespace std::string_literals;

// Copies the bits instead of converting the number, which is how a NaN with a chosen payload can
// be made.
float FromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A storage that applies batches in the order they were started, as each is resolved, the way
// the browser's database runs transactions on one object store.
class FakeStorage {
  public:
    // The batch is held by value, so later changes in the store cannot alter what was handed over.
    struct Started {
        int64_t ticket;
        PrefBatch batch;
        PrefWriteOutcome outcome;
        // Set when the store lets a ticket go. The record stays, and the batch can still be
        // resolved afterwards, as a real transaction could finish after nobody waits for it.
        bool forgotten = false;
    };

    // What has really been saved; it changes only when a batch holds.
    std::map<std::string, PrefValue> entries;
    // Never shortened, because a ticket is turned back into a position in this list.
    std::vector<Started> started;

    // Resolves the oldest unresolved batch.
    void ResolveNext(bool holds, const std::string& errorName = "QuotaExceededError") {
        // Goes strictly from the oldest, so a test cannot settle a later batch before an earlier
        // one.
        for (Started& s : started) {
            if (s.outcome.state != PrefWriteOutcome::State::Pending) {
                continue;
            }
            // A batch takes effect whole or not at all: on failure the entries are left untouched.
            if (holds) {
                s.batch.ApplyTo(entries);
                s.outcome.state = PrefWriteOutcome::State::Written;
            } else {
                s.outcome.state = PrefWriteOutcome::State::Failed;
                s.outcome.failure = BrowserStorageFailure(errorName);
                s.outcome.text = errorName + ": the transaction was aborted";
            }
            return;
        }
        FAIL() << "no batch is waiting";
    }
    void ResolveAll(bool holds) {
        // Ends because each pass settles one waiting batch.
        while (Unresolved() > 0) {
            ResolveNext(holds);
        }
    }
    size_t Unresolved() const {
        size_t n = 0;
        for (const Started& s : started) {
            n += s.outcome.state == PrefWriteOutcome::State::Pending ? 1 : 0;
        }
        return n;
    }
};

// Keeps a reference to the storage, which must therefore outlive the store that owns the writer.
class FakeWriter : public PrefBatchWriter {
  public:
    explicit FakeWriter(FakeStorage& storage) : storage_(storage) {}
    int64_t Start(const PrefBatch& batch) override {
        // The first ticket is 100 and the second 101. The offset keeps tickets distinct from list
        // positions, so code that mixes them up does not work by luck.
        const auto ticket = static_cast<int64_t>(storage_.started.size()) + 100;
        storage_.started.push_back({ticket, batch, {}});
        return ticket;
    }
    PrefWriteOutcome Outcome(int64_t ticket) override {
        FakeStorage::Started& s = Find(ticket);
        // Once a ticket is forgotten the store must not ask about it again; doing so fails the
        // running test.
        EXPECT_FALSE(s.forgotten) << "asked after forgotten ticket " << ticket;
        return s.outcome;
    }
    void Forget(int64_t ticket) override { Find(ticket).forgotten = true; }

  private:
    FakeStorage::Started& Find(int64_t ticket) {
        // Ticket 101 gives position 1. One below 100 wraps to a huge position, and at() throws
        // instead of returning a wrong record.
        return storage_.started.at(static_cast<size_t>(ticket - 100));
    }
    FakeStorage& storage_;
};

// The storage is declared before the store, so it is built first and destroyed last, as the
// writer's reference needs. Both begin with the same entries, so the store starts with nothing to
// save.
struct Fixture {
    FakeStorage storage;
    AsyncPrefStore store;
    explicit Fixture(std::map<std::string, PrefValue> loaded = {})
        : storage{loaded, {}}, store(loaded, std::make_unique<FakeWriter>(storage)) {}
};

TEST(StoredPrefTest, EveryKindComesBackExactly) {
    const std::vector<PrefValue> values = {
        int32_t{0},
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        int32_t{-1},
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::infinity(),
        FromBits(0x7fc01234u),  // a NaN with a payload
        FromBits(0xffbfffffu),  // a signalling NaN, sign set
        1.409999966621399f,
        ""s,
        "a\0b\0"s,
        "\xff\xfe not UTF-8 \xc3"s,
        "\xf0\x9f\x8c\xbd corn"s,
        std::string(70000, 'x'),
    };
    for (const PrefValue& value : values) {
        const std::string bytes = EncodeStoredPref(value);
        const std::optional<PrefValue> back = DecodeStoredPref(bytes);
        ASSERT_TRUE(back.has_value()) << "kind " << value.index();
        // Plain equality would not do: a NaN differs from itself, and -0.0 equals 0.0 although
        // their bits differ.
        EXPECT_TRUE(SamePrefValue(value, *back)) << "kind " << value.index();
    }
    // Little-endian on every machine, as the browser test reads it.
    EXPECT_EQ(EncodeStoredPref(int32_t{0x01020304}), "\x00\x04\x03\x02\x01"s);
    // 1.0f has the bits 0x3f800000, so after the kind byte 1 come 00 00 80 3f. The s suffix keeps
    // the zero bytes, where a plain literal would end at the first one.
    EXPECT_EQ(EncodeStoredPref(1.0f), "\x01\x00\x00\x80\x3f"s);
}

TEST(StoredPrefTest, BytesItCannotHaveWrittenAreRefused) {
    // An int or a float takes one kind byte and exactly four more; the cases are too short, too
    // long or begin with an unknown kind.
    for (const std::string& bytes : {""s, "\x00\x01\x02\x03"s, "\x00\x01\x02\x03\x04\x05"s,
                                     "\x01\x00\x00\x80"s, "\x03"s, "\xff\x00\x00\x00\x00"s}) {
        EXPECT_FALSE(DecodeStoredPref(bytes).has_value()) << bytes.size() << " bytes";
    }
}

TEST(StoredPrefTest, BrowserErrorsAreToldAsTheDesktopTellsThem) {
    // Later tests rely on two of these rows: QuotaExceededError reads as DiskFull and UnknownError
    // as Other.
    const struct {
        const char* name;
        SaveFailure failure;
    } cases[] = {
        {"QuotaExceededError", SaveFailure::DiskFull}, {"InvalidStateError", SaveFailure::Locked},
        {"VersionError", SaveFailure::Locked},         {"BlockedError", SaveFailure::Locked},
        {"ReadOnlyError", SaveFailure::ReadOnly},      {"AbortError", SaveFailure::Other},
        {"UnknownError", SaveFailure::Other},          {"", SaveFailure::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserStorageFailure(c.name), c.failure) << c.name;
    }
}

TEST(AsyncPrefStoreTest, OneBatchPerCommitHoldsTheFramesPutsAndDeletes) {
    Fixture f({{"gone", int32_t{1}}, {"kept", "x"s}});
    f.store.SetInt("coins", 5);
    f.store.SetInt("coins", 7);
    f.store.SetFloat("speed", 1.5f);
    f.store.DeleteKey("gone");
    f.store.DeleteKey("never there");
    f.store.SetString("kept", "x");  // unchanged: not written
    // True means that no failure has been found, not that the batch is saved.
    ASSERT_TRUE(f.store.CommitWithoutWaiting());
    ASSERT_EQ(f.storage.started.size(), 1u);
    const PrefBatch& batch = f.storage.started[0].batch;
    EXPECT_FALSE(batch.ClearsFirst());
    // The three are coins with its last value 7, speed, and the deletion of "gone". Deleting an
    // absent key and writing an equal value add nothing.
    EXPECT_EQ(batch.OperationCount(), 3u);
    // A change without a value stands for a deletion.
    EXPECT_FALSE(batch.Changes().at("gone").has_value());

    // Saved only once the storage says so.
    EXPECT_TRUE(f.store.Dirty());
    EXPECT_EQ(f.store.CommitCount(), 0);
    f.storage.ResolveNext(true);
    // This call collects the answer; it is the point at which the store becomes clean and counts
    // the commit.
    EXPECT_TRUE(f.store.CommitWithoutWaiting());
    EXPECT_FALSE(f.store.Dirty());
    EXPECT_EQ(f.store.CommitCount(), 1);
    EXPECT_EQ(f.storage.entries, f.store.Entries());
    // A clean store starts nothing.
    EXPECT_TRUE(f.store.CommitWithoutWaiting());
    EXPECT_EQ(f.storage.started.size(), 1u);
}

// Batch 1 carries a, b and d, batch 2 a newer a and the deletion of d, and batch 3 carries c. When
// batch 1 fails, the changes of all three return to the pending set with the newer ones on top, so
// the old "first" and the old d cannot come back.
TEST(AsyncPrefStoreTest, AFailedBatchComesBackUnderTheNewerWrites) {
    Fixture f;
    f.store.SetString("a", "first");
    f.store.SetInt("b", 1);
    f.store.SetInt("d", 4);
    f.store.CommitWithoutWaiting();  // batch 1 fails
    f.store.SetString("a", "second");
    f.store.DeleteKey("d");
    f.store.CommitWithoutWaiting();  // batch 2 holds, but after the failed one
    f.store.SetFloat("c", 3.0f);
    f.store.CommitWithoutWaiting();  // batch 3 is still out when the failure is found

    f.storage.ResolveNext(false, "QuotaExceededError");
    f.storage.ResolveNext(true);
    EXPECT_FALSE(f.store.CommitWithoutWaiting());
    EXPECT_EQ(f.store.LastFailure(), SaveFailure::DiskFull);
    EXPECT_NE(f.store.LastFailureText().find("QuotaExceededError"), std::string::npos);
    // Batch 3 is still unanswered in the storage, yet the store no longer waits for it, because
    // its changes will go out again.
    EXPECT_EQ(f.store.InFlight(), 0u);
    EXPECT_TRUE(f.store.Dirty());
    // The commit that found the failure leaves the retry to the frame loop's back-off.
    EXPECT_EQ(f.storage.started.size(), 3u);

    f.store.SetInt("b", 2);
    ASSERT_TRUE(f.store.CommitWithoutWaiting());
    // Batch 2 did hold, but its changes are sent again too; repeating them does no harm, since
    // they end in the same values.
    ASSERT_EQ(f.storage.started.size(), 4u);
    const auto& retry = f.storage.started[3].batch.Changes();
    EXPECT_EQ(retry.at("a"), PrefValue("second"s));
    EXPECT_EQ(retry.at("b"), PrefValue(int32_t{2}));
    EXPECT_EQ(retry.at("c"), PrefValue(3.0f));
    EXPECT_FALSE(retry.at("d").has_value());

    // Batch 3 holding late changes nothing: its ticket was let go with the failure.
    f.storage.ResolveAll(true);
    EXPECT_TRUE(f.store.CommitWithoutWaiting());
    EXPECT_FALSE(f.store.Dirty());
    EXPECT_EQ(f.store.LastFailure(), SaveFailure::None);
    EXPECT_EQ(f.storage.entries, f.store.Entries());
}

// The order matters most when the clear fails and the later batch holds. The storage then has old,
// stale and later, and the retry must clear again, so it has to carry "later" with it or that
// write would be lost.
TEST(AsyncPrefStoreTest, AClearIsNeverSkippedNorAppliedOverNewerWrites) {
    struct Case {
        const char* name;
        bool clearHolds;
        bool laterHolds;
    };
    for (const Case c :
         {Case{"clear fails, later holds", false, true},
          Case{"clear holds, later fails", true, false}, Case{"both fail", false, false}}) {
        Fixture f({{"old", int32_t{9}}, {"stale", "s"s}});
        f.store.SetInt("before", 1);
        f.store.DeleteAll();
        f.store.SetInt("after", 2);
        f.store.CommitWithoutWaiting();
        ASSERT_TRUE(f.storage.started[0].batch.ClearsFirst()) << c.name;
        // The two are the clear and the put of "after". The write of "before" came ahead of the
        // clear and is dropped.
        ASSERT_EQ(f.storage.started[0].batch.OperationCount(), 2u) << c.name;
        f.store.SetString("later", "L");
        f.store.CommitWithoutWaiting();
        f.storage.ResolveNext(c.clearHolds, "AbortError");
        f.storage.ResolveNext(c.laterHolds, "AbortError");
        f.store.CommitWithoutWaiting();
        // A newer write on top of the returned changes: 3 must win over the 2 from the first
        // batch.
        f.store.SetInt("after", 3);
        f.store.CommitWithoutWaiting();
        f.storage.ResolveAll(true);
        EXPECT_TRUE(f.store.CommitWithoutWaiting()) << c.name;
        EXPECT_FALSE(f.store.Dirty()) << c.name;
        const std::map<std::string, PrefValue> expected = {{"after", int32_t{3}}, {"later", "L"s}};
        EXPECT_EQ(f.store.Entries(), expected) << c.name;
        EXPECT_EQ(f.storage.entries, expected) << c.name;
    }
}

TEST(AsyncPrefStoreTest, WhateverFailsTheStorageEndsAsTheStore) {
    // Every failure logs a line; two hundred runs of them would bury the report.
    const spdlog::level::level_enum level = spdlog::get_level();
    // The previous level is put back at the end, because it is global to the process.
    spdlog::set_level(spdlog::level::off);
    // A fixed seed makes a failing run repeatable. The remainders are used directly because the
    // standard fixes this generator's output but not that of its distributions.
    std::mt19937 random(20261225);
    for (int run = 0; run < 200; ++run) {
        Fixture f({{"k0", int32_t{0}}});
        for (int step = 0; step < 60; ++step) {
            // With just six keys, writes, deletions and retries keep meeting on the same key.
            const std::string key = "k" + std::to_string(random() % 6);
            switch (random() % 9) {
                case 0:
                case 1:
                    f.store.SetInt(key, static_cast<int32_t>(random() % 4));
                    break;
                case 2:
                    f.store.SetFloat(key, static_cast<float>(random() % 3) - 1.0f);
                    break;
                case 3:
                    f.store.SetString(key, std::string(random() % 3, 'z'));
                    break;
                case 4:
                    f.store.DeleteKey(key);
                    break;
                case 5:
                    // Clears come up about once in 36 steps, so that there is usually something
                    // for them to remove.
                    if (random() % 4 == 0) {
                        f.store.DeleteAll();
                    }
                    break;
                case 6:
                    if (f.storage.Unresolved() > 0) {
                        // Two batches in three hold, and the rest fail.
                        f.storage.ResolveNext(random() % 3 != 0);
                    }
                    break;
                default:
                    if (random() % 5 == 0) {
                        f.store.Commit();
                    } else {
                        f.store.CommitWithoutWaiting();
                    }
                    break;
            }
            // The bound lies above the store's own limit because Commit passes that limit, and
            // batches the store has let go may still be waiting in the storage.
            ASSERT_LE(f.storage.Unresolved(), AsyncPrefStore::kMaxInFlight + 12);
        }
        // The storage recovers: a few commits later everything is saved.
        for (int settle = 0; settle < 4 && f.store.Dirty(); ++settle) {
            // Two commits a round are needed: the first may just find an old failure and leave the
            // retry to the second, whose batch is answered in the next round.
            f.storage.ResolveAll(true);
            f.store.CommitWithoutWaiting();
            f.storage.ResolveAll(true);
            f.store.CommitWithoutWaiting();
        }
        ASSERT_FALSE(f.store.Dirty()) << "run " << run;
        ASSERT_EQ(f.storage.entries, f.store.Entries()) << "run " << run;
    }
    spdlog::set_level(level);
}

TEST(AsyncPrefStoreTest, TheEndOfFrameCommitWaitsWhileManyBatchesAreOut) {
    Fixture f;
    for (size_t i = 0; i < AsyncPrefStore::kMaxInFlight; ++i) {
        // The value differs each time, because an unchanged one would start no batch.
        f.store.SetInt("coins", static_cast<int32_t>(i));
        f.store.CommitWithoutWaiting();
    }
    f.store.SetInt("coins", 99);
    f.store.SetInt("lvl", 2);
    // Holding changes back is not a failure, so this still returns true with nothing started.
    EXPECT_TRUE(f.store.CommitWithoutWaiting());
    EXPECT_EQ(f.storage.started.size(), AsyncPrefStore::kMaxInFlight);
    // Only coins at 99 and lvl wait; the earlier values of coins are in the batches already out.
    EXPECT_EQ(f.store.Pending().OperationCount(), 2u);
    // Pause and quit hand the changes on regardless.
    EXPECT_TRUE(f.store.Commit());
    EXPECT_EQ(f.storage.started.size(), AsyncPrefStore::kMaxInFlight + 1);
}

TEST(AsyncPrefStoreTest, TheCommitAtPauseRetriesAFailureAtOnce) {
    Fixture f;
    f.store.SetInt("coins", 1);
    f.store.CommitWithoutWaiting();
    f.storage.ResolveNext(false, "UnknownError");
    f.store.SetInt("lvl", 2);
    // False reports the failure just found, although the same call has already sent the retry.
    EXPECT_FALSE(f.store.Commit());
    EXPECT_EQ(f.store.LastFailure(), SaveFailure::Other);
    ASSERT_EQ(f.storage.started.size(), 2u);
    // The coins from the failed batch and the new lvl travel together.
    EXPECT_EQ(f.storage.started[1].batch.OperationCount(), 2u);
    f.storage.ResolveNext(true);
    EXPECT_TRUE(f.store.CommitWithoutWaiting());
    EXPECT_EQ(f.store.LastFailure(), SaveFailure::None);
    EXPECT_EQ(f.storage.entries, f.store.Entries());
}

TEST(AsyncPrefStoreTest, ARefusedStoreKeepsPlayingAndSaysWhy) {
    FakeStorage storage;
    AsyncPrefStore store({{"0Coins", "12"s}}, std::make_unique<FakeWriter>(storage));
    // Changes still take effect in memory, but no batch reaches the writer, and the reason given
    // here is what the store reports.
    store.RefuseWrites(SaveFailure::Locked, "the game is open in another tab");
    store.SetString("0Coins", "13");
    EXPECT_EQ(store.GetString("0Coins"), "13");
    EXPECT_FALSE(store.CommitWithoutWaiting());
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store.LastFailure(), SaveFailure::Locked);
    EXPECT_EQ(store.LastFailureText(), "the game is open in another tab");
    EXPECT_TRUE(store.Dirty());
    EXPECT_TRUE(storage.started.empty());

    // Without a writer the store works in memory too, and a commit fails as Other.
    AsyncPrefStore nowhere({}, nullptr);
    nowhere.SetInt("x", 1);
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(nowhere.LastFailure(), SaveFailure::Other);
}

std::vector<std::string> NoticesOnScreen(Engine& engine) {
    // Runs a GUI pass first, so that the labels read are those of the present state.
    engine.gui().RunPass(540, 960);
    std::vector<std::string> texts;
    for (const GuiLabel& label : engine.gui().labels()) {
        texts.push_back(label.text);
    }
    return texts;
}

TEST(AsyncPrefStoreTest, TheFrameLoopHearsOfAFailureWithNoNewChangesAndTriesAgainLater) {
    FakeStorage storage;
    auto owned = std::make_unique<AsyncPrefStore>(std::map<std::string, PrefValue>{},
                                                  std::make_unique<FakeWriter>(storage));
    // Taken before the pointer moves into the host. The object itself stays where it is, so the
    // reference is good as long as the host lives.
    AsyncPrefStore& store = *owned;
    HeadlessHost::Options options;
    options.store = std::move(owned);
    HeadlessHost host(std::move(options));
    host.engine().RegisterScene("Farm", [](Scene& scene) { scene.CreateObject("Field"); });
    host.engine().LoadScene("Farm");
    host.SetFrameSeconds(1.0f / 60.0f);

    store.SetString("0Coins", "12.5");
    host.Frame();
    ASSERT_EQ(storage.started.size(), 1u);
    // Nothing changes after the commit; the answer still reaches the player.
    storage.ResolveNext(false, "QuotaExceededError");
    // The store has had no new change, so this frame shows that the loop collects answers even
    // when there is nothing to send.
    host.Frame();
    EXPECT_EQ(NoticesOnScreen(host.engine()),
              std::vector<std::string>{"Your progress can't be saved: the disk is full"});

    // At 60 frames a second this is four seconds without a retry; two more bring it, so the wait
    // lies between about four and six seconds.
    host.Frames(4 * 60);
    EXPECT_EQ(storage.started.size(), 1u);
    host.Frames(2 * 60);
    ASSERT_EQ(storage.started.size(), 2u);
    storage.ResolveNext(true);
    // Collecting the success also takes the notice off the screen.
    host.Frame();
    EXPECT_TRUE(NoticesOnScreen(host.engine()).empty());
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(storage.entries, store.Entries());
}

}  // namespace
}  // namespace quillow

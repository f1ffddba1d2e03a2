#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/PrefBatch.h"
#include "platform/PrefStore.h"

namespace quillow {

// What became of one batch handed to a PrefBatchWriter.
struct PrefWriteOutcome {
    enum class State { Pending, Written, Failed };
    State state = State::Pending;
    // For a failed batch: what the player is told, and what went wrong in the storage's words.
    SaveFailure failure = SaveFailure::None;
    std::string text;
};

// A storage that makes each batch durable as one transaction, applied in the order the batches
// were started, and tells later (never during Start) whether it held.
class PrefBatchWriter {
  public:
    virtual ~PrefBatchWriter() = default;
    // Hands the batch on; the ticket asks after it.
    virtual int64_t Start(const PrefBatch& batch) = 0;
    virtual PrefWriteOutcome Outcome(int64_t ticket) = 0;
    // The store asks no more about this ticket.
    virtual void Forget(int64_t ticket) = 0;
};

// A preference store in memory whose commits go to an asynchronous storage, one batch (every
// change since the last commit) per transaction. A batch counts as saved only once the storage
// says it held, so Dirty() stays true until then.
//
// When a batch fails, it and every batch started after it (whatever became of those) are merged
// back in front of the changes made since, newest value of each key winning, and go again with
// the next commit: a later batch that did hold is simply written once more, which leaves the same
// entries, and a failed clear is never skipped. The end-of-frame commit that finds a failure
// does not retry, so the frame loop's back-off applies; the commit at pause and quit does.
class AsyncPrefStore : public PrefStore {
  public:
    AsyncPrefStore(std::map<std::string, PrefValue> loaded,
                   std::unique_ptr<PrefBatchWriter> writer);

    // Keeps every change in memory and fails each commit with `failure` from now on: for a
    // storage that cannot be used, or a save another tab plays on.
    void RefuseWrites(SaveFailure failure, std::string text);
    bool RefusesWrites() const { return refusal_ != SaveFailure::None; }

    int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    // Writing the value a key already holds changes nothing.
    void SetInt(const std::string& key, int32_t value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::map<std::string, PrefValue> Entries() const override { return values_; }

    // Changes waiting to be handed on, or handed on and not yet known to be saved.
    bool Dirty() const override { return !pending_.Empty() || !inFlight_.empty(); }
    // Hands the changes on at once, however many batches are still out; false when the storage
    // is refused or a batch was found to have failed.
    bool Commit() override;
    // The same, except that while kMaxInFlight batches are out the changes wait for a later frame
    // (they join the next batch).
    bool CommitWithoutWaiting() override;
    int64_t CommitCount() const override { return commits_; }
    SaveFailure LastFailure() const override { return failure_; }
    std::string LastFailureText() const override { return failureText_; }

    size_t InFlight() const { return inFlight_.size(); }
    const PrefBatch& Pending() const { return pending_; }

    static constexpr size_t kMaxInFlight = 4;

  private:
    struct Sent {
        int64_t ticket;
        PrefBatch batch;
    };

    void Put(const std::string& key, PrefValue value);
    // Takes in what the storage has said; false when it found a failed batch.
    bool Collect();
    bool Send(bool wait);

    std::map<std::string, PrefValue> values_;
    std::unique_ptr<PrefBatchWriter> writer_;
    PrefBatch pending_;
    std::deque<Sent> inFlight_;
    int64_t commits_ = 0;
    SaveFailure failure_ = SaveFailure::None;
    std::string failureText_;
    SaveFailure refusal_ = SaveFailure::None;
    std::string refusalText_;
};

}  // namespace quillow

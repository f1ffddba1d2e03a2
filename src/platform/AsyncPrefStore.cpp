/*
 * Keeps the preference values in memory and collects changes in pending_, which Send moves to
 * inFlight_ as one batch under the writer's ticket. Reads come from values_, so they see a change
 * before it is saved. Send calls Collect before it starts a batch, and Collect retires the written
 * batches or merges the failed ones back. The storage's answers are therefore noticed only at a
 * commit, and LastFailure tells the state as of the latest one.
 */
#include "platform/AsyncPrefStore.h"

#include <spdlog/spdlog.h>

namespace quillow {

AsyncPrefStore::AsyncPrefStore(std::map<std::string, PrefValue> loaded,
                               std::unique_ptr<PrefBatchWriter> writer)
    : values_(std::move(loaded)), writer_(std::move(writer)) {
    // The refusal makes Send return before it reaches writer_, so a null writer is never called.
    if (!writer_) {
        RefuseWrites(SaveFailure::Other, "the save has no storage to go to");
    }
}

void AsyncPrefStore::RefuseWrites(SaveFailure failure, std::string text) {
    // Send takes None to mean that writing is allowed, so a refusal given as None becomes Other. A
    // refusal once made stays for the life of the store.
    refusal_ = failure == SaveFailure::None ? SaveFailure::Other : failure;
    refusalText_ = std::move(text);
}

int32_t AsyncPrefStore::GetInt(const std::string& key, int32_t fallback) const {
    return ReadPref<int32_t>(values_, key, fallback);
}

float AsyncPrefStore::GetFloat(const std::string& key, float fallback) const {
    return ReadPref<float>(values_, key, fallback);
}

std::string AsyncPrefStore::GetString(const std::string& key, const std::string& fallback) const {
    return ReadPref<std::string>(values_, key, fallback);
}

void AsyncPrefStore::SetInt(const std::string& key, int32_t value) {
    Put(key, value);
}

void AsyncPrefStore::SetFloat(const std::string& key, float value) {
    Put(key, value);
}

void AsyncPrefStore::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

void AsyncPrefStore::Put(const std::string& key, PrefValue value) {
    // One search serves both cases: it finds the key, or the place where the new entry goes.
    auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (SamePrefValue(it->second, value)) {
            return;
        }
        it->second = value;
    } else {
        values_.emplace_hint(it, key, value);
    }
    pending_.Put(key, std::move(value));
}

bool AsyncPrefStore::HasKey(const std::string& key) const {
    return values_.count(key) != 0;
}

void AsyncPrefStore::DeleteKey(const std::string& key) {
    // A key that values_ does not hold queues no removal, so deleting it leaves the store as it
    // was.
    if (values_.erase(key) != 0) {
        pending_.Remove(key);
    }
}

void AsyncPrefStore::DeleteAll() {
    values_.clear();
    pending_.Clear();
}

bool AsyncPrefStore::Collect() {
    while (!inFlight_.empty()) {
        // Batches are settled strictly from the oldest. A later one that is already written waits
        // behind a pending one, which keeps the order needed for merging back.
        const PrefWriteOutcome outcome = writer_->Outcome(inFlight_.front().ticket);
        if (outcome.state == PrefWriteOutcome::State::Pending) {
            return true;
        }
        if (outcome.state == PrefWriteOutcome::State::Written) {
            writer_->Forget(inFlight_.front().ticket);
            inFlight_.pop_front();
            ++commits_;
            failure_ = SaveFailure::None;
            failureText_.clear();
            continue;
        }
        // Latest first, so that each earlier batch goes in front of everything after it.
        for (auto sent = inFlight_.rbegin(); sent != inFlight_.rend(); ++sent) {
            // With A and B out and C pending, B goes in front of C and then A in front of both,
            // giving A, B, C.
            pending_.MergeEarlier(sent->batch);
            writer_->Forget(sent->ticket);
        }
        const size_t lost = inFlight_.size();
        inFlight_.clear();
        // A failed batch that names no reason must not read as success in LastFailure.
        failure_ = outcome.failure == SaveFailure::None ? SaveFailure::Other : outcome.failure;
        failureText_ = "could not save preferences to the browser's storage: " + outcome.text;
        spdlog::error("{}; {} batches with {} changes are kept for the next attempt", failureText_,
                      lost, pending_.OperationCount());
        return false;
    }
    return true;
}

bool AsyncPrefStore::Send(bool wait) {
    if (refusal_ != SaveFailure::None) {
        failure_ = refusal_;
        failureText_ = refusalText_;
        return false;
    }
    const bool held = Collect();
    // The commit at pause and quit may be the last chance, so it tries again at once.
    if (!held && !wait) {
        return false;
    }
    // With four batches out, a commit that does not wait leaves its changes in pending_ and still
    // returns true, since nothing has failed.
    if (pending_.Empty() || (!wait && inFlight_.size() >= kMaxInFlight)) {
        return held;
    }
    // The writer must read the batch before the next line moves it away. The copy kept in
    // inFlight_ is what a failure merges back, and pending_ is then reset because a moved-from
    // batch has no dependable contents.
    const int64_t ticket = writer_->Start(pending_);
    inFlight_.push_back({ticket, std::move(pending_)});
    pending_ = PrefBatch();
    // Stays false after a failure even when the merged changes have just been sent again; the
    // result of that attempt shows at a later commit.
    return held;
}

bool AsyncPrefStore::Commit() {
    return Send(true);
}

bool AsyncPrefStore::CommitWithoutWaiting() {
    return Send(false);
}

}  // namespace quillow

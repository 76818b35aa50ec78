/*
 * Keeps threads parked on a condition variable between jobs. run() publishes a job under the
 * mutex, does member 0's share itself, then blocks until the pending count reaches zero; calls to
 * it must not overlap, as they share one job slot.
 */
#include "tools/solver/search_team.h"

#include <algorithm>

namespace zb::solver {

SearchTeam::SearchTeam(int size) {
    for (int m = 1; m < size; ++m) threads_.emplace_back([this, m] { member(m); });
}

SearchTeam::~SearchTeam() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void SearchTeam::run(int n, const std::function<void(int)>& job) {
    // A team of 4 has 3 threads, so n = 9 becomes 4 and n = 0 becomes 1.
    n = std::max(1, std::min(n, int(threads_.size()) + 1));
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        members_ = n;
        pending_ = n - 1;
        failure_ = nullptr;
        ++generation_;
    }
    if (n > 1) start_.notify_all();
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        // Held until the wait below ends, because other members may still be calling through the
        // pointer to job.
        mine = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
    if (mine) std::rethrow_exception(mine);
    if (failure_) std::rethrow_exception(failure_);
}

void SearchTeam::member(int m) {
    long seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            // Comparing generations stops a member from running the same job twice.
            start_.wait(lock, [&] { return closing_ || (generation_ != seen && m < members_); });
            if (closing_) return;
            seen = generation_;
            job = job_;
        }
        std::exception_ptr failure;
        try {
            (*job)(m);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_) failure_ = failure;
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace zb::solver

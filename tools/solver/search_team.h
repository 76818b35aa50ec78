// Threads that run one job together and wait for the next: a fork and join per call, with the
// caller as member 0. A failure in any member is thrown again by run().
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zb::solver {

class SearchTeam {
  public:
    explicit SearchTeam(int size);
    ~SearchTeam();
    SearchTeam(const SearchTeam&) = delete;
    SearchTeam& operator=(const SearchTeam&) = delete;

    // job(m) on members 0 to n - 1 (n at most the team's size); returns when all are done.
    void run(int n, const std::function<void(int)>& job);

  private:
    void member(int m);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int members_ = 0;  // of the current job
    int pending_ = 0;  // members still at it
    long generation_ = 0;
    bool closing_ = false;
    std::exception_ptr failure_;
};

}  // namespace zb::solver

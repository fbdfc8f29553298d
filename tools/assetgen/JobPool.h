#pragma once
// Runs independent jobs on a fixed number of threads; a failed job fails the batch
// but the others still run, so one run reports every broken picture at once.
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Job {
    std::string name;
    std::function<bool()> run;
};

class JobPool {
public:
    explicit JobPool(unsigned threads) : threads_(threads ? threads : 1) {}
    // True when every job succeeded; the names of failed jobs are logged.
    bool runAll(const std::vector<Job>& jobs) const;

private:
    unsigned threads_;
};

}  // namespace assetgen

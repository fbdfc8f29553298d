#pragma once
// A fixed set of connections shared by the request threads: a request borrows
// one for its whole operation and waits while all are lent out.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace quillserver {

template <class T>
class ResourcePool {
public:
    class Lease {
    public:
        Lease(ResourcePool& pool, std::unique_ptr<T> item) : pool_(&pool), item_(std::move(item)) {}
        ~Lease() {
            if (item_) pool_->giveBack(std::move(item_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        T& operator*() const { return *item_; }
        T* operator->() const { return item_.get(); }

    private:
        ResourcePool* pool_;
        std::unique_ptr<T> item_;
    };

    void add(std::unique_ptr<T> item) { giveBack(std::move(item)); }

    Lease borrow() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [this] { return !items_.empty(); });
        std::unique_ptr<T> item = std::move(items_.back());
        items_.pop_back();
        return Lease(*this, std::move(item));
    }

private:
    void giveBack(std::unique_ptr<T> item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        available_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace quillserver

// A table from opaque handle values to objects. Values are never reused within a process, so
// a stale handle fails its lookup instead of reaching a new object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace common {

template <typename Object>
class HandleTable {
public:
    // `first` and `step` keep the values of different tables apart and recognisable.
    HandleTable(uintptr_t first, uintptr_t step) : next_(first), step_(step) {}

    uintptr_t Insert(std::shared_ptr<Object> object)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uintptr_t value = next_;
        next_ += step_;
        objects_[value] = std::move(object);
        return value;
    }

    std::shared_ptr<Object> Find(uintptr_t value) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(value);
        return it == objects_.end() ? nullptr : it->second;
    }

    // Removes the entry and returns its object, or null when there was none.
    std::shared_ptr<Object> Remove(uintptr_t value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = objects_.find(value);
        if (it == objects_.end())
            return nullptr;
        std::shared_ptr<Object> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

    template <typename Visit>
    void ForEach(Visit visit) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [value, object] : objects_)
            visit(value, object);
    }

private:
    mutable std::mutex mutex_;
    std::map<uintptr_t, std::shared_ptr<Object>> objects_;
    uintptr_t next_;
    uintptr_t step_;
};

}  // namespace common

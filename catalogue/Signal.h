#pragma once
#include <functional>
#include <utility>
#include <vector>

// A class-wide notification: listeners added at run time, called in order.
template <class... A>
class Signal {
public:
    using Listener = std::function<void(A...)>;

    int Add(Listener fn) {
        _listeners.emplace_back(++_nextId, std::move(fn));
        return _nextId;
    }
    void Remove(int id) {
        for (size_t i = 0; i < _listeners.size(); ++i)
            if (_listeners[i].first == id) {
                _listeners.erase(_listeners.begin() + static_cast<long>(i));
                return;
            }
    }
    void Clear() { _listeners.clear(); }
    bool empty() const { return _listeners.empty(); }
    void Invoke(A... args) const {
        auto listeners = _listeners;  // a listener may change the list
        for (auto& l : listeners) l.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> _listeners;
    int _nextId = 0;
};

#pragma once
#include <cstddef>
#include <functional>

// A pair value with member-wise equality; the hash mixes the members' hashes.
template <class A, class B>
struct Tuple {
    A first{};
    B second{};

    static Tuple Create(A first, B second) { return Tuple{first, second}; }

    bool operator==(const Tuple& o) const { return first == o.first && second == o.second; }
    bool operator!=(const Tuple& o) const { return !(*this == o); }
    size_t Hash() const { return std::hash<A>()(first) ^ std::hash<B>()(second); }
};

template <class A, class B>
struct std::hash<Tuple<A, B>> {
    size_t operator()(const Tuple<A, B>& t) const { return t.Hash(); }
};

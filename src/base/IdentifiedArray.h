#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavlen {

// An ordered collection keyed by its elements' `id`: at most one element per
// identifier, kept in the order they were placed, found by identifier at once.
//
// The elements are immutable and shared between copies, in runs of a fixed length that
// copies share too: a copy costs a pointer per run, a change copies only the run it
// touches and replaces only the element it changes, and an element that no change touched
// keeps its address in every copy. Two collections compare equal element by element, the
// shared runs and elements without looking at them; a reader that still holds an earlier
// copy can tell the unchanged elements of a later one by their addresses.
template <class T>
class IdentifiedArray {
    using Element = std::shared_ptr<const T>;
    using Run = std::vector<Element>;
    static constexpr std::size_t runLength = 64;

public:
    using Id = std::decay_t<decltype(std::declval<const T&>().id)>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const IdentifiedArray* array, std::size_t at) : array_(array), at_(at) {}
        reference operator*() const { return (*array_)[at_]; }
        pointer operator->() const { return &(*array_)[at_]; }
        reference operator[](difference_type n) const { return (*array_)[at_ + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(array_, at_++); }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(array_, at_--); }
        const_iterator& operator+=(difference_type n) { return at_ += static_cast<std::size_t>(n), *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= static_cast<std::size_t>(n), *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

    private:
        const IdentifiedArray* array_ = nullptr;
        std::size_t at_ = 0;
    };

    IdentifiedArray() = default;

    // The collection of `elements`, or none when two share an identifier.
    static std::optional<IdentifiedArray> fromElements(std::vector<T> elements) {
        Run all;
        all.reserve(elements.size());
        auto index = std::make_shared<Index>();
        index->reserve(elements.size());
        for (auto& element : elements) {
            if (!index->emplace(element.id, all.size()).second) return std::nullopt;
            all.push_back(std::make_shared<const T>(std::move(element)));
        }
        IdentifiedArray result;
        result.assign(std::move(all));
        result.index_ = std::move(index);
        return result;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }
    const T& operator[](std::size_t index) const { return *(*runs_[index / runLength])[index % runLength]; }
    // A copy of the elements, in order.
    std::vector<T> elements() const { return std::vector<T>(begin(), end()); }

    bool contains(const Id& id) const { return index().count(id) != 0; }
    std::optional<std::size_t> indexOf(const Id& id) const {
        auto found = index().find(id);
        if (found == index().end()) return std::nullopt;
        return found->second;
    }
    const T* find(const Id& id) const {
        auto found = index().find(id);
        return found == index().end() ? nullptr : &(*this)[found->second];
    }

    // Appends `element` unless its identifier is present; true when appended.
    bool append(T element) {
        if (contains(element.id)) return false;
        ownIndex().emplace(element.id, size_);
        if (size_ % runLength == 0) runs_.push_back(std::make_shared<Run>());
        ownRun(runs_.size() - 1).push_back(std::make_shared<const T>(std::move(element)));
        ++size_;
        return true;
    }

    // Inserts `element` at `position` unless its identifier is present.
    bool insert(T element, std::size_t position) {
        if (contains(element.id)) return false;
        if (position > size_) position = size_;
        Run all = flattened();
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(position), std::make_shared<const T>(std::move(element)));
        assign(std::move(all));
        reindex();
        return true;
    }

    // Replaces the element with the same identifier in its place, or appends.
    void upsert(T element) {
        if (auto found = index().find(element.id); found != index().end()) {
            replace(found->second, std::make_shared<const T>(std::move(element)));
        } else {
            append(std::move(element));
        }
    }

    // Changes the element with `id` in place (its identifier must stay); false when absent.
    bool mutate(const Id& id, const std::function<void(T&)>& change) {
        auto found = index().find(id);
        if (found == index().end()) return false;
        T changed = (*this)[found->second];
        change(changed);
        replace(found->second, std::make_shared<const T>(std::move(changed)));
        return true;
    }

    std::optional<T> remove(const Id& id) {
        auto found = index().find(id);
        if (found == index().end()) return std::nullopt;
        return removeAt(found->second);
    }

    T removeAt(std::size_t index) {
        T removed = (*this)[index];
        Run all = flattened();
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
        assign(std::move(all));
        reindex();
        return removed;
    }

    // Removes every element for which `predicate` holds, keeping the others' order.
    template <class Predicate>
    std::size_t removeAll(Predicate predicate) {
        Run all = flattened();
        const auto removed = std::erase_if(all, [&](const Element& element) { return predicate(*element); });
        if (removed) {
            assign(std::move(all));
            reindex();
        }
        return removed;
    }

    bool operator==(const IdentifiedArray& other) const {
        if (size_ != other.size_) return false;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            if (runs_[r] == other.runs_[r]) continue;
            const Run& mine = *runs_[r];
            const Run& theirs = *other.runs_[r];
            for (std::size_t i = 0; i < mine.size(); ++i) {
                if (mine[i] != theirs[i] && !(*mine[i] == *theirs[i])) return false;
            }
        }
        return true;
    }

private:
    using Index = std::unordered_map<Id, std::size_t>;

    Run flattened() const {
        Run all;
        all.reserve(size_);
        for (const auto& run : runs_) all.insert(all.end(), run->begin(), run->end());
        return all;
    }
    void assign(Run all) {
        runs_.clear();
        runs_.reserve((all.size() + runLength - 1) / runLength);
        for (std::size_t start = 0; start < all.size(); start += runLength) {
            const auto stop = std::min(all.size(), start + runLength);
            runs_.push_back(std::make_shared<Run>(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(start)),
                                                        std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(stop))));
        }
        size_ = all.size();
    }
    // The run at `r`, copied first when another collection shares it: a shared run is
    // never changed.
    Run& ownRun(std::size_t r) {
        if (runs_[r].use_count() > 1) runs_[r] = std::make_shared<Run>(*runs_[r]);
        return *runs_[r];
    }
    void replace(std::size_t index, Element element) { ownRun(index / runLength)[index % runLength] = std::move(element); }

    // The index is shared between copies too, and copied only when one of them changes
    // which identifiers it holds or where.
    const Index& index() const {
        static const Index none;
        return index_ ? *index_ : none;
    }
    Index& ownIndex() {
        if (!index_) {
            index_ = std::make_shared<Index>();
        } else if (index_.use_count() > 1) {
            index_ = std::make_shared<Index>(*index_);
        }
        return *index_;
    }
    void reindex() {
        auto index = std::make_shared<Index>();
        index->reserve(size_);
        for (std::size_t i = 0; i < size_; ++i) index->emplace((*this)[i].id, i);
        index_ = std::move(index);
    }

    std::vector<std::shared_ptr<Run>> runs_;  // all full but the last
    std::size_t size_ = 0;
    std::shared_ptr<Index> index_;
};

}  // namespace tavlen

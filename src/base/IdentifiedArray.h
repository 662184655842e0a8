#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavlen {

// An ordered collection keyed by its elements' `id`: at most one element per
// identifier, kept in the order they were placed, found by identifier at once.
template <class T>
class IdentifiedArray {
public:
    using Id = std::decay_t<decltype(std::declval<const T&>().id)>;
    using const_iterator = typename std::vector<T>::const_iterator;

    IdentifiedArray() = default;

    // The collection of `elements`, or none when two share an identifier.
    static std::optional<IdentifiedArray> fromElements(std::vector<T> elements) {
        IdentifiedArray result;
        result.elements_ = std::move(elements);
        result.index_.reserve(result.elements_.size());
        for (std::size_t i = 0; i < result.elements_.size(); ++i) {
            if (!result.index_.emplace(result.elements_[i].id, i).second) return std::nullopt;
        }
        return result;
    }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const_iterator begin() const { return elements_.begin(); }
    const_iterator end() const { return elements_.end(); }
    const T& operator[](std::size_t index) const { return elements_[index]; }
    const std::vector<T>& elements() const { return elements_; }

    bool contains(const Id& id) const { return index_.count(id) != 0; }
    std::optional<std::size_t> indexOf(const Id& id) const {
        auto found = index_.find(id);
        if (found == index_.end()) return std::nullopt;
        return found->second;
    }
    const T* find(const Id& id) const {
        auto found = index_.find(id);
        return found == index_.end() ? nullptr : &elements_[found->second];
    }

    // Appends `element` unless its identifier is present; true when appended.
    bool append(T element) {
        if (contains(element.id)) return false;
        index_.emplace(element.id, elements_.size());
        elements_.push_back(std::move(element));
        return true;
    }

    // Inserts `element` at `position` unless its identifier is present.
    bool insert(T element, std::size_t position) {
        if (contains(element.id)) return false;
        if (position > elements_.size()) position = elements_.size();
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(position), std::move(element));
        reindex();
        return true;
    }

    // Replaces the element with the same identifier in its place, or appends.
    void upsert(T element) {
        if (auto found = index_.find(element.id); found != index_.end()) {
            elements_[found->second] = std::move(element);
        } else {
            append(std::move(element));
        }
    }

    // Changes the element with `id` in place (its identifier must stay); false when absent.
    bool mutate(const Id& id, const std::function<void(T&)>& change) {
        auto found = index_.find(id);
        if (found == index_.end()) return false;
        change(elements_[found->second]);
        return true;
    }

    std::optional<T> remove(const Id& id) {
        auto found = index_.find(id);
        if (found == index_.end()) return std::nullopt;
        return removeAt(found->second);
    }

    T removeAt(std::size_t index) {
        T removed = std::move(elements_[index]);
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
        reindex();
        return removed;
    }

    // Removes every element for which `predicate` holds, keeping the others' order.
    template <class Predicate>
    std::size_t removeAll(Predicate predicate) {
        const auto removed = std::erase_if(elements_, predicate);
        if (removed) reindex();
        return removed;
    }

    bool operator==(const IdentifiedArray& other) const { return elements_ == other.elements_; }

private:
    void reindex() {
        index_.clear();
        for (std::size_t i = 0; i < elements_.size(); ++i) index_.emplace(elements_[i].id, i);
    }

    std::vector<T> elements_;
    std::unordered_map<Id, std::size_t> index_;
};

}  // namespace tavlen

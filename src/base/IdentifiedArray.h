#pragma once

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
// The elements are immutable and shared between copies: a copy costs a pointer per
// element, a change replaces only the element it changes, and an element that no change
// touched keeps its address in every copy. Two collections compare equal element by
// element, the shared ones without looking at them; a reader that still holds an earlier
// copy can tell the unchanged elements of a later one by their addresses.
template <class T>
class IdentifiedArray {
    using Element = std::shared_ptr<const T>;
    using Elements = std::vector<Element>;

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
        explicit const_iterator(typename Elements::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        const_iterator& operator++() { return ++at_, *this; }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() { return --at_, *this; }
        const_iterator operator--(int) { return const_iterator(at_--); }
        const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
        const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
        friend auto operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        typename Elements::const_iterator at_;
    };

    IdentifiedArray() = default;

    // The collection of `elements`, or none when two share an identifier.
    static std::optional<IdentifiedArray> fromElements(std::vector<T> elements) {
        IdentifiedArray result;
        result.elements_.reserve(elements.size());
        auto index = std::make_shared<Index>();
        index->reserve(elements.size());
        for (auto& element : elements) {
            if (!index->emplace(element.id, result.elements_.size()).second) return std::nullopt;
            result.elements_.push_back(std::make_shared<const T>(std::move(element)));
        }
        result.index_ = std::move(index);
        return result;
    }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    const_iterator begin() const { return const_iterator(elements_.begin()); }
    const_iterator end() const { return const_iterator(elements_.end()); }
    const T& operator[](std::size_t index) const { return *elements_[index]; }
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
        return found == index().end() ? nullptr : elements_[found->second].get();
    }

    // Appends `element` unless its identifier is present; true when appended.
    bool append(T element) {
        if (contains(element.id)) return false;
        ownIndex().emplace(element.id, elements_.size());
        elements_.push_back(std::make_shared<const T>(std::move(element)));
        return true;
    }

    // Inserts `element` at `position` unless its identifier is present.
    bool insert(T element, std::size_t position) {
        if (contains(element.id)) return false;
        if (position > elements_.size()) position = elements_.size();
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(position),
                         std::make_shared<const T>(std::move(element)));
        reindex();
        return true;
    }

    // Replaces the element with the same identifier in its place, or appends.
    void upsert(T element) {
        if (auto found = index().find(element.id); found != index().end()) {
            elements_[found->second] = std::make_shared<const T>(std::move(element));
        } else {
            append(std::move(element));
        }
    }

    // Changes the element with `id` in place (its identifier must stay); false when absent.
    bool mutate(const Id& id, const std::function<void(T&)>& change) {
        auto found = index().find(id);
        if (found == index().end()) return false;
        T changed = *elements_[found->second];
        change(changed);
        elements_[found->second] = std::make_shared<const T>(std::move(changed));
        return true;
    }

    std::optional<T> remove(const Id& id) {
        auto found = index().find(id);
        if (found == index().end()) return std::nullopt;
        return removeAt(found->second);
    }

    T removeAt(std::size_t index) {
        T removed = *elements_[index];
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(index));
        reindex();
        return removed;
    }

    // Removes every element for which `predicate` holds, keeping the others' order.
    template <class Predicate>
    std::size_t removeAll(Predicate predicate) {
        const auto removed = std::erase_if(elements_, [&](const Element& element) { return predicate(*element); });
        if (removed) reindex();
        return removed;
    }

    bool operator==(const IdentifiedArray& other) const {
        if (elements_.size() != other.elements_.size()) return false;
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            if (elements_[i] != other.elements_[i] && !(*elements_[i] == *other.elements_[i])) return false;
        }
        return true;
    }

private:
    using Index = std::unordered_map<Id, std::size_t>;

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
        index->reserve(elements_.size());
        for (std::size_t i = 0; i < elements_.size(); ++i) index->emplace(elements_[i]->id, i);
        index_ = std::move(index);
    }

    Elements elements_;
    std::shared_ptr<Index> index_;
};

}  // namespace tavlen

#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tavlen {

// While a snapshot is alive on a thread, every shared value copied on that thread gets a
// storage of its own that holds the value of that moment, detached from the original, and
// the snapshot keeps the pair. The test store copies a state this way before each action:
// the test states the expected change on the copy, which the action cannot touch, and the
// pairs tell which shared value the action changed otherwise.
class SharedSnapshot {
public:
    // A shared value and its detached copy.
    class Pair {
    public:
        virtual ~Pair() = default;
        virtual const std::string& name() const = 0;
        // True while the original holds the same value as the copy.
        virtual bool same() const = 0;
        virtual std::string originalText() const = 0;
        virtual std::string copyText() const = 0;
        // Gives the copy the original's value.
        virtual void align() = 0;
    };
    using Pairs = std::vector<std::unique_ptr<Pair>>;

    SharedSnapshot();
    ~SharedSnapshot();
    SharedSnapshot(const SharedSnapshot&) = delete;
    SharedSnapshot& operator=(const SharedSnapshot&) = delete;

    // The snapshot alive on this thread, if any.
    static SharedSnapshot* active();

    void add(std::unique_ptr<Pair> pair);
    Pairs take();

private:
    SharedSnapshot* previous_;
    Pairs pairs_;
};

}  // namespace tavlen

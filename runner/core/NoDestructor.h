#pragma once
// Storage for a process-wide table that the shut-down empties in its own
// order and that no static destructor ever touches.
//
// A process can end from inside a run (a fatal error leaves through exit).
// Static destructors then run in the reverse order of construction across
// all files, which no subsystem controls: a table of fonts or sprites freed
// that way would free its textures into a texture table that may already
// be gone. A table held here is constructed like any global and never
// destroyed; what it still holds at such an exit stays reachable and is
// reclaimed with the process.

#include <utility>

template <class T>
class NoDestructor {
public:
    // constexpr, so that a table whose own constructor is constexpr (an
    // empty vector) is ready before any code runs, as a plain global is.
    template <class... Arguments>
    constexpr explicit NoDestructor(Arguments&&... arguments) : m_value(std::forward<Arguments>(arguments)...)
    {
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;
    // Leaves the value as it is.
    ~NoDestructor() {}

    constexpr T& operator*() { return m_value; }
    constexpr T* operator->() { return &m_value; }

private:
    union {
        T m_value;
    };
};

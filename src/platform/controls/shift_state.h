/*
 * Keeps the set of flags as single bits of one byte, so that a state is a small value to copy,
 * compare and build in constant expressions.
 */
#pragma once
// TShiftState: the modifier keys and mouse buttons held during an input event.
#include <cstdint>
#include <initializer_list>

namespace pelagon {

enum TShiftFlag : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(std::initializer_list<TShiftFlag> flags) {
        for (TShiftFlag flag : flags) {
            bits_ = static_cast<uint8_t>(bits_ | Bit(flag));
        }
    }
    constexpr bool Contains(TShiftFlag flag) const { return (bits_ & Bit(flag)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TShiftState& Include(TShiftFlag flag) {
        bits_ = static_cast<uint8_t>(bits_ | Bit(flag));
        return *this;
    }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    // The flag's number is its bit position: ssCtrl is 2 and gives 4, ssDouble is 6 and gives 64.
    // The byte has room for one more flag.
    static constexpr uint8_t Bit(TShiftFlag flag) { return static_cast<uint8_t>(1u << flag); }
    uint8_t bits_ = 0;
};

}  // namespace pelagon

/*
 * Copies another KrAnything by appending each of its longs in order.
 */
#include "kr/KrAnything.h"

KrAnything::KrAnything(const KrAnything& other) {
    for (int n = 0; n < other.GetCount(); ++n) AddLong(other.GetLong(n));
}

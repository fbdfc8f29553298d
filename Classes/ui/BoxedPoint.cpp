/*
 * Makes autoreleased points; a caller must retain one to keep it.
 */
#include "Classes/ui/BoxedPoint.h"

BoxedPoint* BoxedPoint::create(float x, float y) {
    return engine::makeAutoreleased<BoxedPoint>(x, y);
}

/*
 * Holds the out-of-line parts of the abstract base class of record items.
 */
#include "render/CPdfItem.h"

VELL_IMPLEMENT_DYNAMIC(CPdfItem, CObject)

CPdfItem::~CPdfItem() = default;

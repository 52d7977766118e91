/*
 * Builds the shared record set on first use.
 */
#include "common/Records.h"

namespace lv {

Records& records() {
    static Records r;
    return r;
}

}  // namespace lv

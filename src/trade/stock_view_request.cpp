/*
 * Holds the one request shared by openers and stock view.
 */
#include "trade/stock_view_request.h"

StockViewRequest &stockViewRequest() {
    static StockViewRequest request;
    return request;
}

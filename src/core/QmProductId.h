#pragma once
// Product ids are never given twice: a new product's id is above every id the
// database has used, so the stock rows, bill lines, prices and shortage
// registrations of a deleted product never pass to another product, and a
// list still showing the deleted product cannot add it under a new one's id.
// The highest id given is kept as a counter in QmSys; the tables that name
// products are asked as well, so a database of an earlier version (or one
// whose settings were cleared) starts above the ids its rows hold.
#include <QtGlobal>

struct sqlite3;

// The highest product id db has used: its counter, or the highest id a
// catalogue, stock, shortage or bill-line row names, whichever is higher; 0
// for a database that never had a product. Raises EDatabaseError, or
// EConvertError for a counter that is no whole number.
qint64 HighestProductId(sqlite3 *db);

// Draws the id of a new product on the program's connection and stores it as
// the counter, inside the caller's open transaction (the product's insert
// belongs to it: EDatabaseError when none is open).
qint64 NewProductId();

// Raises db's counter to id when it is lower: a restored copy of the database
// keeps above the ids the replaced one gave.
void KeepProductIdsAbove(sqlite3 *db, qint64 id);

#pragma once
#include <QString>

class DbConnection;

// Adds the demonstration rows in one transaction, unless the drug dictionary already holds
// rows (a folder in use, or one loaded before): the rows of data/demo, their pinyin initials as
// the program writes them, and an opening stock of every drug bought through the purchase save
// (batches, voucher and expense row). False with the reason when nothing was added.
bool LoadDemoData(DbConnection &connection, QString &reason);

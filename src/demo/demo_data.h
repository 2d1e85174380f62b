#pragma once
#include <QString>

class DbConnection;

// Adds the demonstration rows in one transaction, unless the drug dictionary already holds
// rows (a folder in use, or one loaded before). False with the reason when nothing was added.
bool LoadDemoData(DbConnection &connection, QString &reason);

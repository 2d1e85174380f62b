#pragma once
// A module-window case: the case's database as the configured one, and a local SQLite file of
// the shipped schema that holds the module definitions (in PostgreSQL mode a file of its own,
// as on a workstation of a server installation). The account may do everything unless a case
// says otherwise.

#include "admin/module_window.h"
#include "core/settings.h"
#include "support/database_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

class ModuleTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The definitions file: conn itself on SQLite, its own connection on PostgreSQL.
    DbConnection &definitions() { return isPostgres() ? localFile_ : conn; }
    // Adds a _Module row with explicit 编号 and its components, to the definitions file.
    struct Component {
        Component(QString field, QString type) : field(std::move(field)), type(std::move(type)) {}
        Component &as(const QString &k) {
            kind = k;
            return *this;
        }
        Component &withLabel(const QString &text) {
            label = text;
            return *this;
        }
        Component &withRemark(const QString &text) {
            remark = text;
            return *this;
        }
        Component &withDropdown(const QString &text) {
            dropdown = text;
            return *this;
        }
        Component &withPassed(const QString &text) {
            passed = text;
            return *this;
        }
        Component &isRequired() {
            required = true;
            return *this;
        }
        QString field, type, label, remark;
        int labelWidth = 60, width = 150;
        QString dropdown, kind = QStringLiteral("编辑框"), passed;
        bool required = false, shown = true, inGrid = true;
        int gridWidth = 0;
    };
    void addModule(int id, const QString &table, const std::vector<Component> &components,
                   const QString &quickSearch = {});

    ModuleWindowParameters parameters(const QString &title, int moduleId) const;
    // The data rows of the grid (rows whose column 0 is an id).
    static int dataRows(const GridControl &grid);
    static int gridRowOf(const GridControl &grid, qint64 id);
    static QLineEdit *edit(ModuleWindow &window, const QString &field);
    static QComboBox *combo(ModuleWindow &window, const QString &field);
    // Shows the window as the active one, so focus moves can be seen.
    static void ShowActive(QWidget &window);
    qint64 lastId(const QString &table);
    QString value(const QString &sql, const QVariantList &params = {});

  private:
    DbConnection localFile_;
    AppSettings savedApp_;
};

#pragma once
// Many stored notes for the benchmarks that need more than a device's local ids allow (they run
// out below 10,000): copies of one note's row written straight into the table, with the ids a
// synchronisation would have given them, each copy's name and content numbered.
#include <QString>

#include "vxstore/db.h"

/// `copies` rows like the row of note `templateId`, ids from `firstId`, in the same folder; the
/// template's "note 0" in the name and the content becomes "note <n>" (n from 1), and `edit`
/// may change each copy's content further.
template <class Edit>
void noteRowCopies(Txn t, qint64 templateId, int copies, qint64 firstId, Edit edit) {
  const QList<SqlRow> rows =
      t.query(QStringLiteral("SELECT pid, uid, puid, cts, mts, owner, type, attr, content FROM knowItem "
                             "WHERE groupUid = 0 AND id = ?"),
              {templateId});
  const SqlRow &row = rows.first();
  const QString attr = row.value("attr").toString();
  const QString content = row.value("content").toString();
  for (int n = 1; n <= copies; ++n) {
    const QString name = QStringLiteral("note %1").arg(n);
    QString text = QString(content).replace(QStringLiteral("note 0"), name);
    edit(n, text);
    t.execute(
        QStringLiteral("INSERT INTO knowItem (groupUid, id, pid, uid, puid, cts, mts, owner, type, attr, "
                       "content) VALUES (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {firstId + n, row.value("pid"), row.value("uid").toString() + QString::number(n), row.value("puid"),
         row.value("cts").toLongLong() + n, row.value("mts").toLongLong() + n, row.value("owner"),
         row.value("type"), QString(attr).replace(QStringLiteral("note 0"), name), text});
  }
}

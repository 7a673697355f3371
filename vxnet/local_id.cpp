#include "vxnet/local_id.h"

#include <QRandomGenerator>

#include <stdexcept>

qint64 uidGen(Txn txn, const QString &table) {
  if (table != QLatin1String("knowItem") && table != QLatin1String("config"))
    throw std::logic_error("uidGen: not a table of items: " + table.toStdString());
  for (int i = 0; i < 99'999; ++i) {
    const qint64 id = QRandomGenerator::global()->bounded(1, 10'000);
    if (txn.queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE id = ?"), 0,
                     {id})
            .value_or(0) == 0)
      return id;
  }
  throw std::runtime_error("Failed to generate id for table[" + table.toStdString() + "]");
}

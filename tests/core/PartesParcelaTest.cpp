#include <gtest/gtest.h>

#include "core/PartesParcela.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PartesParcelaTest {

class OrdemDosDocumentosEmBanco : public TesteEmBanco {};

// The order rules of core/PartesParcela on a document column that may be
// NULL (a receipt's line, IteRecibo.dsDocumento, which another program may
// leave empty): one order on every engine, a row without a document after
// those that carry one (SQLite puts a NULL first, PostgreSQL last), the
// documents by their numbers ("-2/12" before "-10/12"), a blank one first.
TEST_P(OrdemDosDocumentosEmBanco, DocumentoNuloDepoisDosOutrosEmQualquerMotor) {
    // SQL values of dsDocumento, in the order they are written
    for (const char* documento : {"'000300-10/12'", "NULL", "'000300-2/12'", "''"})
        conexao().executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento) "
                                          "values (1, '000300', %1)")
                               .arg(QLatin1String(documento)));
    auto ordem = [&](const QString& porOrdem) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsDocumento from IteRecibo I where nrRecibo = 1 order by ") + porOrdem);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << (q.campo(QStringLiteral("dsDocumento")).isNull() ? QStringLiteral("(nulo)")
                                                                 : q.campo(QStringLiteral("dsDocumento")).asString());
        return r.join(QLatin1Char('|')).toStdString();
    };
    EXPECT_EQ(ordem(parcela::ordemDoDocumento(QStringLiteral("I"))), "|000300-2/12|000300-10/12|(nulo)");
    EXPECT_EQ(ordem(parcela::ordemDoDocumento()), "|000300-2/12|000300-10/12|(nulo)");
}

INSTANCIAR_EM_CADA_BANCO(OrdemDosDocumentosEmBanco);

} // namespace arquivo_PartesParcelaTest

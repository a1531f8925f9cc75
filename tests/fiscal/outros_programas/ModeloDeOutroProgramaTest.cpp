#include <gtest/gtest.h>

#include "fiscal/DestinatarioNFe.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDateTime>

// A launch's model (Lancto.dsModelo) is written by the issuing program too,
// which may store '2d' for a fiscal coupon, or '65 ' with a blank after it.
// The note's recipient form reads the coupons of a number by the model in
// any spelling: one already turned into another note asks first («já foi
// utilizado»), and two of one number ask for the emission date. A note of
// another model (55) or of none is no coupon.

namespace {

class ModeloDeOutroPrograma : public TesteEmBanco {};

} // namespace

TEST_P(ModeloDeOutroPrograma, CupomDoDestinatarioEmQualquerGrafia) {
    const struct {
        const char* modelo;   // nullptr: NULL
        bool cupom;
    } casos[] = {{"2D", true}, {"2d", true}, {"2d ", true}, {"65", true}, {"65 ", true},
                 {"55", false}, {nullptr, false}};
    for (const auto& c : casos) {
        const QString modelo = c.modelo ? QString::fromLatin1(c.modelo) : QStringLiteral("<NULL>");
        SCOPED_TRACE(modelo.toStdString());
        conexao().executar(QStringLiteral("delete from Lancto"));
        db::Query q(conexao());
        // Coupon 710, turned into note 900; two coupons numbered 711 by two
        // issuers.
        for (const auto& [numero, pessoa, nota] : {std::tuple{"710", 41, "900"}, {"711", 42, ""}, {"711", 43, ""}}) {
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, dsModelo, "
                                    "dsLancamento_1) values (:n, 'E', :p, :d, 10, :m, :nota)"));
            q.param(QStringLiteral("n"), QString::fromLatin1(numero));
            q.param(QStringLiteral("p"), pessoa);
            q.param(QStringLiteral("d"), QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
            if (c.modelo)
                q.param(QStringLiteral("m"), QString::fromLatin1(c.modelo));
            else
                q.paramNulo(QStringLiteral("m"));
            if (*nota)
                q.param(QStringLiteral("nota"), QString::fromLatin1(nota));
            else
                q.paramNulo(QStringLiteral("nota"));
            q.execSQL();
        }
        EXPECT_EQ(cupomJaUtilizado(conexao(), QStringLiteral("710")), c.cupom);
        EXPECT_EQ(cuponsComNumero(conexao(), QStringLiteral("711")), c.cupom ? 2 : 0);
    }
}

INSTANCIAR_EM_CADA_BANCO(ModeloDeOutroPrograma);

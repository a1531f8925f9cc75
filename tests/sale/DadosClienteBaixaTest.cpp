// The hospital data dialog's lists of doctors, insurers and patients.

#include <gtest/gtest.h>

#include "sale/dialogs/FrmDadosClienteBaixa.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QComboBox>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DadosClienteBaixaTest {

namespace {

class DadosClienteBaixa : public TesteEmModulo {};

// The active mark as another program may write it: 's' is active, 'n' and
// NULL are not.
TEST_P(DadosClienteBaixa, PessoasComMarcasDeOutroPrograma) {
    const struct {
        int codigo;
        const char* papel;
        const char* marca;  // null: NULL
        const char* nome;
    } pessoas[] = {
        {901, "M", "S", "MEDICO S"},     {902, "M", "s", "MEDICO s"},     {903, "M", "n", "MEDICO n"},
        {904, "V", "s", "CONVENIO s"},   {905, "V", nullptr, "CONVENIO NULO"},
        {906, "C", "s", "PACIENTE s"},   {907, "C", "N", "PACIENTE N"},
    };
    for (const auto& p : pessoas)
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:c, :n, 'F', :s, :m)"),
                 {{"c", p.codigo},
                  {"n", QString::fromLatin1(p.nome)},
                  {"s", QString::fromLatin1(p.papel)},
                  {"m", p.marca ? QVariant(QString::fromLatin1(p.marca)) : QVariant()}});
    TFrmDadosCliente_Baixa f;
    const auto nomes = [](QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).contains(QLatin1Char(' '))) r << c->itemText(i).section(QLatin1Char('|'), 0, 0).trimmed();
        return r;
    };
    const QStringList medicos = nomes(f.CbxMedico);
    EXPECT_TRUE(medicos.contains(QStringLiteral("MEDICO S")));
    EXPECT_TRUE(medicos.contains(QStringLiteral("MEDICO s")));
    EXPECT_FALSE(medicos.contains(QStringLiteral("MEDICO n")));
    const QStringList convenios = nomes(f.CbxConvenio);
    EXPECT_TRUE(convenios.contains(QStringLiteral("CONVENIO s")));
    EXPECT_FALSE(convenios.contains(QStringLiteral("CONVENIO NULO")));
    const QStringList pacientes = nomes(f.CbxPaciente);
    EXPECT_TRUE(pacientes.contains(QStringLiteral("PACIENTE s")));
    EXPECT_FALSE(pacientes.contains(QStringLiteral("PACIENTE N")));
}

INSTANCIAR_EM_CADA_BANCO(DadosClienteBaixa);

} // namespace

} // namespace arquivo_DadosClienteBaixaTest

// The hospital data dialog's lists read the person's role (Pessoa.Ser, which
// the back-office program writes) in that program's spellings.

#include <gtest/gtest.h>

#include "sale/dialogs/FrmDadosClienteBaixa.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QComboBox>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PapelDaPessoaNaBaixaTest {

namespace {

class PapelDaPessoaNaBaixa : public TesteEmModulo {};

TEST_P(PapelDaPessoaNaBaixa, PapelEmQualquerGrafiaNaListaCerta) {
    const struct {
        int codigo;
        const char* papel;   // null: NULL
        const char* nome;
    } pessoas[] = {
        {921, "m", "MEDICO m"},      {922, "M ", "MEDICO M_"},     {923, "m ", "MEDICO m_"},
        {924, "v", "CONVENIO v"},    {925, "V ", "CONVENIO V_"},
        {926, "c", "PACIENTE c"},    {927, "c ", "PACIENTE c_"},   {928, "C", "PACIENTE C"},
        {929, nullptr, "NINGUEM NULO"}, {930, "f", "NINGUEM f"},
    };
    for (const auto& p : pessoas)
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:c, :n, 'F', :s, 'S')"),
                 {{"c", p.codigo},
                  {"n", QString::fromLatin1(p.nome)},
                  {"s", p.papel ? QVariant(QString::fromLatin1(p.papel)) : QVariant()}});
    TFrmDadosCliente_Baixa f;
    const auto nomes = [](QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).contains(QLatin1Char(' '))) r << c->itemText(i).section(QLatin1Char('|'), 0, 0).trimmed();
        r.sort();
        return r;
    };
    EXPECT_EQ(nomes(f.CbxMedico), QStringList({"MEDICO M_", "MEDICO m", "MEDICO m_"}));
    EXPECT_EQ(nomes(f.CbxConvenio), QStringList({"CONVENIO V_", "CONVENIO v"}));
    EXPECT_EQ(nomes(f.CbxPaciente), QStringList({"PACIENTE C", "PACIENTE c", "PACIENTE c_"}));
}

INSTANCIAR_EM_CADA_BANCO(PapelDaPessoaNaBaixa);

} // namespace

} // namespace arquivo_PapelDaPessoaNaBaixaTest

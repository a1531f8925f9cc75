/*
 * Reads single store settings from the configuration row at the moment they are asked for; nothing
 * is kept between calls. Each getter takes its statement from a matching SQL function and converts
 * the one field it needs, mostly through a shared helper. The address reads several columns at
 * once and normalises them.
 */
#include "core/DAOLoja.h"

#include "core/DataModulo.h"
#include "core/NotaEletronica.h"
#include "platform/db/LinhaConfiguracao.h"

namespace {

// The query belongs to the caller, so it is still open when the returned field is converted. There
// is no eof test here; the getters rely on what a field gives without a row.
db::Campo lerConfiguracao(db::Query& q, const QString& sql, const QString& campo) {
    q.setSQL(sql);
    q.open();
    return q.campo(campo);
}

} // namespace

QString TDAOLoja::sqlFlagEmpresa() { return db::sqlConfiguracao(QStringLiteral("campo_19")); }

QString TDAOLoja::sqlOrdemImpressaoPreVenda() {
    return db::sqlConfiguracao(QStringLiteral("ordemImpressaoPreVenda"));
}

QString TDAOLoja::sqlEndereco() {
    return db::sqlConfiguracao(QStringLiteral("dsLogradouro, dsComplemto, dsCEP, dsBairro, dsCidade, dsUF, Codigo_Municipio, "
                                              "dsNumero"));
}

QString TDAOLoja::sqlCNPJ() { return db::sqlConfiguracao(QStringLiteral("dsCGC")); }

// A null percentage becomes 0 in the SQL. The alias "retorno" is the name the getter asks for, so
// both must change together.
QString TDAOLoja::sqlImpostosFederais() {
    return db::sqlConfiguracao(QStringLiteral("COALESCE(NrOutrosImpostos, 0) retorno"));
}

QString TDAOLoja::sqlCustoFixo() {
    return db::sqlConfiguracao(QStringLiteral("COALESCE(NrCustoFixo, 0) NrCustoFixo"));
}

QString TDAOLoja::getFlagEmpresaConfiguracao() {
    db::Query q(DModulo->Conexao);
    return lerConfiguracao(q, sqlFlagEmpresa(), QStringLiteral("campo_19")).asString();
}

int TDAOLoja::getConfiguracaoOrdemImpressaoPreVenda() {
    db::Query q(DModulo->Conexao);
    return lerConfiguracao(q, sqlOrdemImpressaoPreVenda(), QStringLiteral("ordemImpressaoPreVenda")).asInteger();
}

std::unique_ptr<TEndereco> TDAOLoja::getConfiguracaoEndereco() {
    auto endereco = std::make_unique<TEndereco>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlEndereco());
    q.open();
    // Without the row the codes keep their constructed values, not the -1 set below.
    if (q.eof()) return endereco;
    // The names passed here must match the column list in sqlEndereco letter for letter,
    // "dsComplemto" included.
    auto texto = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asString(); };
    endereco->setNmLogradouro(texto("dsLogradouro").toUpper());
    endereco->setDsComplemento(texto("dsComplemto").toUpper());
    endereco->setDsCep(texto("dsCEP"));
    endereco->setDsBairro(texto("dsBairro").toUpper());
    endereco->setDsCidade(texto("dsCidade").toUpper());
    endereco->setDsUF(siglaEstado(texto("dsUF")));
    endereco->setNrNumero(texto("dsNumero"));
    // "123 " gives 123; a null, empty or non-numeric text fails the conversion and gives -1.
    bool ok = false;
    int municipio = texto("Codigo_Municipio").trimmed().toInt(&ok);
    if (!ok) municipio = -1;
    endereco->setCdMunicipio(municipio);
    // The settings query selects no separate city code, so both fields carry the municipality.
    endereco->setCdCidade(municipio);
    return endereco;
}

QString TDAOLoja::getCongiguracaoCNPJ() {
    db::Query q(DModulo->Conexao);
    return lerConfiguracao(q, sqlCNPJ(), QStringLiteral("dsCGC")).asString();
}

Currency TDAOLoja::getConfiguracaoImpostosFederais() {
    db::Query q(DModulo->Conexao);
    return lerConfiguracao(q, sqlImpostosFederais(), QStringLiteral("retorno")).asCurrency();
}

Currency TDAOLoja::getConfiguracaoCustoFixo() {
    db::Query q(DModulo->Conexao);
    return lerConfiguracao(q, sqlCustoFixo(), QStringLiteral("NrCustoFixo")).asCurrency();
}

/*
 * Carries an address as loose values from the code that fills it to the code that reads it. Texts
 * and numeric codes for the same place are kept side by side, and no setter looks up or clears
 * another value, so whoever changes a town or neighbourhood must set both its code and its text.
 * Codes start at 0 and texts empty.
 */
#pragma once
#include "platform/money/Currency.h"

#include <QString>

// An address: a person's main address or the store's.
class TEndereco {
public:
    const QString& nomePessoa() const { return FnomePessoa; }
    void setNomePessoa(const QString& v) { FnomePessoa = v; }
    const QString& telefone() const { return Ftelefone; }
    void setTelefone(const QString& v) { Ftelefone = v; }
    int cdPessoa() const { return FcdPessoa; }
    void setCdPessoa(int v) { FcdPessoa = v; }
    const QString& nmLogradouro() const { return FnmLogradouro; }
    void setNmLogradouro(const QString& v) { FnmLogradouro = v; }
    const QString& dsComplemento() const { return FdsComplemento; }
    void setDsComplemento(const QString& v) { FdsComplemento = v; }
    const QString& dsCep() const { return FdsCep; }
    void setDsCep(const QString& v) { FdsCep = v; }
    const QString& dsBairro() const { return FdsBairro; }
    void setDsBairro(const QString& v) { FdsBairro = v; }
    const QString& dsCidade() const { return FdsCidade; }
    void setDsCidade(const QString& v) { FdsCidade = v; }
    // Kept apart from cdCidade: setting one code leaves the other as it was.
    int cdMunicipio() const { return FcdMunicipio; }
    void setCdMunicipio(int v) { FcdMunicipio = v; }
    // Text rather than a number, so that values such as "12A" fit.
    const QString& nrNumero() const { return FnrNumero; }
    void setNrNumero(const QString& v) { FnrNumero = v; }
    int cdCidade() const { return FcdCidade; }
    void setCdCidade(int v) { FcdCidade = v; }
    int cdBairro() const { return FcdBairro; }
    void setCdBairro(int v) { FcdBairro = v; }
    const QString& dsUF() const { return FdsUF; }
    void setDsUF(const QString& v) { FdsUF = v; }
    // Stays as last set when cdBairro or dsBairro changes, so a new neighbourhood needs its fee
    // set again.
    Currency taxaEntrega() const { return FtaxaEntrega; }
    void setTaxaEntrega(Currency v) { FtaxaEntrega = v; }
    const QString& pontoDeReferencia() const { return FpontoDeReferencia; }
    void setPontoDeReferencia(const QString& v) { FpontoDeReferencia = v; }
    int nrPedidoApp() const { return FnrPedidoApp; }
    void setNrPedidoApp(int v) { FnrPedidoApp = v; }
    // Stored exactly as given, unlike TPessoa::setCPF_CNPJ, which trims: " 123 " keeps its blanks
    // here and becomes "123" there.
    const QString& CpfCnpj() const { return FCpfCnpj; }
    void setCpfCnpj(const QString& v) { FCpfCnpj = v; }

private:
    QString FnomePessoa;
    QString Ftelefone;
    int FcdPessoa = 0;
    QString FnmLogradouro;   // street
    QString FdsComplemento;
    QString FdsCep;
    QString FdsBairro;       // neighbourhood
    QString FdsCidade;
    int FcdMunicipio = 0;    // municipality code
    QString FnrNumero;
    int FcdCidade = 0;
    int FcdBairro = 0;
    QString FdsUF;
    Currency FtaxaEntrega; // the neighbourhood's delivery fee
    QString FpontoDeReferencia;
    int FnrPedidoApp = 0;
    QString FCpfCnpj;
};

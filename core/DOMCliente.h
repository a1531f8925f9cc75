#pragma once
#include "core/DOMFator.h"
#include "core/DOMFuncionario.h"
#include "core/DOMPessoa.h"
#include "core/DOMTipoCliente.h"
#include "core/Regiao.h"

#include <QDateTime>
#include <QString>
#include <memory>

// A customer. Its apelido, dsMotivo and regiao are its own, stored apart
// from the person's properties of the same names: code holding a TCliente
// reads these. The records it refers to (factor, kind, seller, region) belong
// to it and go with it.
class TCliente : public TPessoa {
public:
    // P_fisica.dsNaturalidade of an individual, P_Juridica.nmContato of a company.
    const QString& apelido() const { return Fapelido; }
    void setApelido(const QString& v) { Fapelido = v; }
    // Note shown with the customer's pre-sales.
    const QString& observacaoPrevenda() const { return FobservacaoPrevenda; }
    void setObservacaoPrevenda(const QString& v) { FobservacaoPrevenda = v; }
    // Cash-discount percentage.
    double descontoPercentual() const { return FdescontoPercentual; }
    void setDescontoPercentual(double v) { FdescontoPercentual = v; }
    bool isAtacado() const { return FisAtacado; }
    void setIsAtacado(bool v) { FisAtacado = v; }
    // Loyalty factor; null when the customer has none.
    TFator* fator() const { return Ffator.get(); }
    void setFator(std::unique_ptr<TFator> v) { Ffator = std::move(v); }
    // Loyalty enrolment date; invalid when not enrolled.
    const QDateTime& dtFidelizacao() const { return FdtFidelizacao; }
    void setDtFidelizacao(const QDateTime& v) { FdtFidelizacao = v; }
    // Kind of loyalty prize list: 1 for a service note, 2 otherwise.
    int tioPremioFidelizacao() const { return FtipoPremioFidelizacao; }
    void setTioPremioFidelizacao(int v) { FtipoPremioFidelizacao = v; }
    TDOMTipoCliente* tipoCliente() const { return FtipoCliente.get(); }
    void setTipoCliente(std::unique_ptr<TDOMTipoCliente> v) { FtipoCliente = std::move(v); }
    TFuncionario* vendedor() const { return Fvendedor.get(); }
    void setVendedor(std::unique_ptr<TFuncionario> v) { Fvendedor = std::move(v); }
    TRegiao* regiao() const { return Fregiao.get(); }
    void setRegiao(std::unique_ptr<TRegiao> v) { Fregiao = std::move(v); }
    const QString& dsMotivo() const { return FdsMotivo; }
    void setDsMotivo(const QString& v) { FdsMotivo = v; }
    bool atacado() const { return Fatacado; }
    void setAtacado(bool v) { Fatacado = v; }
    bool restricao() const { return Frestricao; }
    void setRestricao(bool v) { Frestricao = v; }
    const QString& localizacao() const { return Flocalizacao; }
    void setLocalizacao(const QString& v) { Flocalizacao = v; }
    const QString& dsPrevenda() const { return FdsPrevenda; }
    void setDsPrevenda(const QString& v) { FdsPrevenda = v; }
    double vlDescVista() const { return FvlDescVista; }
    void setVlDescVista(double v) { FvlDescVista = v; }
    double vlDescPrazo() const { return FvlDescPrazo; }
    void setVlDescPrazo(double v) { FvlDescPrazo = v; }
    bool somenteAVista() const { return FsomenteAVista; }
    void setSomenteAVista(bool v) { FsomenteAVista = v; }
    const QString& nrCartao() const { return FnrCartao; }
    void setNrCartao(const QString& v) { FnrCartao = v; }
    const QString& dsInscricaoMunicipal() const { return FdsInscricaoMunicipal; }
    void setDsInscricaoMunicipal(const QString& v) { FdsInscricaoMunicipal = v; }
    const QString& dsIsento() const { return FdsIsento; }
    void setDsIsento(const QString& v) { FdsIsento = v; }
    const QString& _dsIndIEDest() const { return F_dsIndIEDest; }
    void set_dsIndIEDest(const QString& v) { F_dsIndIEDest = v; }
    int cdMatriz() const { return FcdMatriz; }
    void setCdMatriz(int v) { FcdMatriz = v; }
    bool faturaUnica() const { return FfaturaUnica; }
    void setFaturaUnica(bool v) { FfaturaUnica = v; }
    bool naoEmiteBoleto() const { return FnaoEmiteBoleto; }
    void setNaoEmiteBoleto(bool v) { FnaoEmiteBoleto = v; }
    // Price table of the customer; 0 when none.
    int cdTabelaPreco() const { return FcdTabelaPreco; }
    void setCdTabelaPreco(int v) { FcdTabelaPreco = v; }

private:
    QString Fapelido;
    QString FobservacaoPrevenda;
    double FdescontoPercentual = 0;
    bool FisAtacado = false;
    std::unique_ptr<TFator> Ffator;
    QDateTime FdtFidelizacao;
    int FtipoPremioFidelizacao = 0;
    std::unique_ptr<TDOMTipoCliente> FtipoCliente;
    std::unique_ptr<TFuncionario> Fvendedor;
    std::unique_ptr<TRegiao> Fregiao;
    QString FdsMotivo;
    bool Fatacado = false;
    bool Frestricao = false;
    QString Flocalizacao;
    QString FdsPrevenda;
    double FvlDescVista = 0;
    double FvlDescPrazo = 0;
    bool FsomenteAVista = false;
    QString FnrCartao;
    QString FdsInscricaoMunicipal;
    QString FdsIsento;
    QString F_dsIndIEDest;
    int FcdMatriz = 0;
    bool FfaturaUnica = false;
    bool FnaoEmiteBoleto = false;
    int FcdTabelaPreco = 0;
};

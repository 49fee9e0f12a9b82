#pragma once
// A paper on A4: the text document that the preview, the printer and PDF files draw, and the
// Word file. Every block is put in as plain text, so markup typed into a name prints as typed;
// long words break inside their cell and line breaks are kept.
//
//   std::unique_ptr<QTextDocument> doc = paper_text_document(paper);
//   doc->print(&printer);
//   write_paper_pdf(paper, path);     // both throw DocumentWriteError
//   write_paper_docx(paper, path);
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

#include "documents/papers/paper.h"

class QTextDocument;

enum class PaperFormat { Pdf, Docx };

std::unique_ptr<QTextDocument> paper_text_document(const Paper& paper);

// The pages as the printer lays them out (A4, 2 cm margins), drawn at the given width in pixels.
QList<QImage> paper_page_images(const Paper& paper, int width);

// The PDF file's bytes (empty when the writer made nothing).
QByteArray paper_pdf(const Paper& paper);
// The main document part of the Word file.
QString paper_docx_xml(const Paper& paper);

// Written straight to path (the caller brings it into place).
void write_paper_pdf(const Paper& paper, const QString& path);
void write_paper_docx(const Paper& paper, const QString& path);
void write_paper(const Paper& paper, PaperFormat format, const QString& path);

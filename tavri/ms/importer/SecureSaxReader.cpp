/*
 * Feeds local XML files to a Xerces SAX2 reader and turns the UTF-16 text that Xerces reports into
 * UTF-8. parseFile wraps the path in a bounded source, whose stream passes each block of raw bytes
 * through MarkupLimits before the scanner sees it. A refusal by the limits or an error in the
 * document ends the parse as an exception. The reader borrows the resolver, error handler and
 * security manager that SecureSaxReader holds as members.
 */
#include "tavri/ms/importer/SecureSaxReader.h"

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MarkupLimits.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer {

namespace {

// The file's bytes pass the markup limits on their way to the scanner, so that the scanner never
// holds more of one attribute or element than they allow.
class SecureSaxReaderBoundedStream : public xercesc::BinInputStream {
public:
  // Takes over the file stream, which is deleted together with this object.
  explicit SecureSaxReaderBoundedStream(xercesc::BinInputStream* file) : file_(file) {}
  XMLFilePos curPos() const override { return file_->curPos(); }
  XMLSize_t readBytes(XMLByte* const toFill, const XMLSize_t maxToRead) override {
    // Tested before the file is read again, so that nothing from the refused byte onwards reaches
    // the scanner. The refusal stays set, and further reads throw it too.
    if (refusal_) std::rethrow_exception(refusal_);
    const XMLSize_t count = file_->readBytes(toFill, maxToRead);
    try {
      limits_.scan(reinterpret_cast<const char*>(toFill), count);
    } catch (const TavriException&) {
      // The scanner gets the bytes before the refused one and the refusal when it asks for more.
      // Thrown from its first read, which it makes while it builds its reader, the refusal would
      // leave that half-built reader behind.
      const std::size_t before = limits_.bytesBeforeRefusal();
      // A count of 0 would tell the scanner that the file has ended, so a refusal at the very
      // first byte of a block is thrown at once.
      if (before == 0) throw;
      refusal_ = std::current_exception();
      // If 4096 bytes were read and the one at offset 100 was refused, this call reports 100 and
      // the next call throws.
      return before;
    }
    return count;
  }
  const XMLCh* getContentType() const override { return file_->getContentType(); }

private:
  std::unique_ptr<xercesc::BinInputStream> file_;
  // Lives as long as the stream and not just for one read, since an attribute can begin in one
  // block and end in a later one.
  MarkupLimits limits_;
  std::exception_ptr refusal_;
};

class SecureSaxReaderBoundedSource : public xercesc::InputSource {
public:
  // The outer source takes over the inner one's system id, by which Xerces names the document in
  // its errors.
  explicit SecureSaxReaderBoundedSource(const XMLCh* path) : file_(path) { setSystemId(file_.getSystemId()); }
  xercesc::BinInputStream* makeStream() const override {
    xercesc::BinInputStream* file = file_.makeStream();
    // Null means that the file could not be opened; it is passed on, because Xerces reports a
    // missing stream itself.
    return file ? new SecureSaxReaderBoundedStream(file) : nullptr;
  }

private:
  xercesc::LocalFileInputSource file_;
};

}  // namespace

void initializeXerces() {
  static std::once_flag once;
  // Threads that arrive during the first call wait for it to finish. Should Initialize throw, the
  // flag stays unset and the next caller tries again.
  std::call_once(once, [] { xercesc::XMLPlatformUtils::Initialize(); });
}

xercesc::InputSource* SecureSaxReader::EmptyEntityResolver::resolveEntity(const XMLCh*, const XMLCh* systemId) {
  static const XMLByte nothing[] = {0};
  return new xercesc::MemBufInputSource(nothing, 0, systemId ? systemId : u"", false);
}

// Recoverable errors end the parse as well, whereas the handler in SecureDomParser lets them pass.
void SecureSaxReader::ThrowingErrorHandler::error(const xercesc::SAXParseException& e) { throw e; }

void SecureSaxReader::ThrowingErrorHandler::fatalError(const xercesc::SAXParseException& e) { throw e; }

SecureSaxReader::SecureSaxReader() {
  initializeXerces();
  // The memory manager passed here is set by Xerces' initialisation, so this line cannot move
  // above it.
  reader_.reset(xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager));
  auto& reader = *reader_;
  // The property takes a pointer to non-const void, hence the cast.
  reader.setProperty(xercesc::XMLUni::fgXercesScannerName, const_cast<XMLCh*>(xercesc::XMLUni::fgWFXMLScanner));
  reader.setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
  reader.setFeature(xercesc::XMLUni::fgXercesSchema, false);
  reader.setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
  reader.setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
  securityManager_.setEntityExpansionLimit(kEntityExpansionLimit);
  // Only the address is kept, as with the resolver and handler below. All three members are
  // declared before reader_ and so outlive it.
  reader.setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager_);
  reader.setEntityResolver(&resolver_);
  reader.setErrorHandler(&errorHandler_);
}

SecureSaxReader::~SecureSaxReader() = default;

void SecureSaxReader::parseFile(const std::string& path) {
  const auto local = utils::utf8ToLocal8Bit(path);
  xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(local.data()), local.size(), "UTF-8");
  const SecureSaxReaderBoundedSource source(wide.str());
  reader_->parse(source);
}

void appendXercesToUtf8(const XMLCh* text, std::string& out) {
  if (text == nullptr) return;
  // Markup and numbers are ASCII: those units are copied straight, the rest is encoded.
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  const std::size_t start = out.size();
  // Room for one byte per unit, which is exact for pure ASCII. Otherwise the text is cut back to
  // its ASCII start and the rest appended: for "aé" the copy stops at index 1, and then C3 A9
  // follows the "a".
  out.resize(start + length);
  char* ascii = out.data() + start;
  std::size_t index = 0;
  for (; index < length && text[index] < 0x80; ++index) ascii[index] = static_cast<char>(text[index]);
  if (index == length) return;
  out.resize(start + index);
  for (text += index; *text != 0; ++text) {
    std::uint32_t code = *text;
    // A surrogate pair makes one code point above the basic plane.
    if (code >= 0xD800 && code < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is skipped below
      // so that it is not encoded again.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(text[1]) - 0xDC00);
      ++text;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // The lead byte takes the top four bits and each following byte six more: U+20AC becomes E2
      // 82 AC.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // U+1F600 becomes F0 9F 98 80.
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

void xercesToUtf8(const XMLCh* text, std::string& out) {
  out.clear();
  appendXercesToUtf8(text, out);
}

std::string xercesToUtf8(const XMLCh* text) {
  std::string result;
  xercesToUtf8(text, result);
  return result;
}

}  // namespace tavri::ms::importer

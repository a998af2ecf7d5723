// The engine's C++ helpers around the C API: field wrappers with formatted assignment and the
// field and tag lists that d4create takes. Included by xbase_api.h.
#pragma once

#include <string>
#include <vector>

// A fixed-width text that numbers are formatted into.
class Str4 {
public:
    virtual ~Str4() = default;
    virtual char* ptr() = 0;
    virtual unsigned len() const = 0;
    virtual int decimals() const { return 0; }
    virtual void changed() {}

    // Right-aligned with decimals() digits after the point; '*' over the whole width when the
    // value does not fit. Gives 0 or kErrParameter.
    virtual int assignLong(long value);
    virtual int assignDouble(double value);
};

// A field of the current record of a table.
class Field4 : public Str4 {
public:
    Field4() = default;
    Field4(DATA4& data, const char* name) { init(data, name); }
    Field4(DATA4& data, short j) { init(data, j); }
    int init(DATA4& data, const char* name);
    int init(DATA4& data, short j);

    bool isValid() const { return field_ != nullptr; }
    FIELD4* field() const { return field_; }
    const char* name() const;
    int type() const;
    char* ptr() override;
    unsigned len() const override;
    int decimals() const override;
    void changed() override;
    int assignLong(long value) override;
    int assignDouble(double value) override;
    void assign(const char* text);
    void assignField(const Field4& from);

protected:
    FIELD4* field_ = nullptr;
};

// A memo field: ptr() and len() are the memo text, which may be resized and written in place.
class Field4memo : public Field4 {
public:
    using Field4::Field4;
    char* ptr() override;
    unsigned len() const override;
    const char* str();
    int setLen(unsigned length);
    void changed() override;  // the text was changed in place
};

// The fields of a table to be created.
class Field4info {
public:
    explicit Field4info(CODE4& c4) : code4_(&c4) {}
    // Gives 0, or kErrFieldName / kErrFieldType (reported) for a bad name or type.
    int add(const char* name, char type, int len = 0, int dec = 0, unsigned short nulls = 0);
    int del(int index);  // from 0
    int del(const char* name);
    void free();
    const FIELD4INFO* fields();  // terminated by an entry with a null name
    int numFields() const { return static_cast<int>(names_.size()); }
    const FIELD4INFO& operator[](int index);

private:
    CODE4* code4_;
    std::vector<std::string> names_;
    std::vector<FIELD4INFO> types_;  // names filled in by fields()
    std::vector<FIELD4INFO> infos_;
};

// The tags of an index to be created.
class Tag4info {
public:
    explicit Tag4info(CODE4& c4) : code4_(&c4) {}
    int add(const char* name, const char* expression, const char* filter = nullptr,
            short unique = 0, unsigned short descending = 0);
    int del(int index);
    void free();
    const TAG4INFO* tags();  // terminated by an entry with a null name
    int numTags() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        std::string name;
        std::string expression;
        std::string filter;
        bool hasFilter;
        short unique;
        unsigned short descending;
    };
    CODE4* code4_;
    std::vector<Entry> entries_;
    std::vector<TAG4INFO> infos_;
};

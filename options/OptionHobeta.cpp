#include "options/OptionHobeta.h"

#include "options/OptionInt.h"

namespace xPlatform
{
namespace
{
class eOptionHobeta : public xOptions::eOptionInt
{
public:
	eOptionHobeta() : eOptionInt(0, true, true) {} // in the menu and the options file
	const char* Name() const override { return "hobeta"; }
	int Order() const override { return 63; } // after "disk write"
	const char* const* Values() const override
	{
		static const char* const values[] = {"new disk", "add to disk", nullptr};
		return values;
	}
	void Change(bool next) override { eOptionInt::Change(0, 2, next); }
} op_hobeta;
} // namespace

bool OpHobetaAddsToDisk()
{
	return op_hobeta.Get() == 1;
}
} // namespace xPlatform

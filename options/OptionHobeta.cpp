#include "options/OptionHobeta.h"

#include "options/OptionInt.h"

namespace xPlatform
{
namespace
{
class eOptionHobeta : public xOptions::eOptionInt
{
public:
	// In the options file only: the menu has no room left on a 240-line screen.
	eOptionHobeta() : eOptionInt(0, false, true) {}
	const char* Name() const override { return "hobeta"; }
	int Order() const override { return 64; } // after "new disk"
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

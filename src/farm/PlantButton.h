#pragma once

#include "platform/Component.h"
#include "platform/Input.h"

namespace quillow {

// The player's input on one cell: a tap collects it, and a swipe that began on a cell collects
// every cell the finger enters until it is lifted.
class PlantButton : public Behaviour<PlantButton>,
                    public IPointerEnterHandler,
                    public IPointerClickHandler,
                    public IBeginDragHandler,
                    public IEndDragHandler,
                    public IDragHandler {
  public:
    // Shared by every cell: true while a drag that began on a cell lasts.
    static inline bool swipe = false;
    static void ResetStatics() { swipe = false; }

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

  private:
    void CollectHere();
};

}  // namespace quillow
